#pragma once

// Sparse files for tests of offsets past 2 GiB: a file with a hole costs no
// real writes where the file system keeps holes unallocated.

#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <cstdint>

namespace tarnvik::test {

// The bytes the file at `path` occupies on its file system; -1 when it
// cannot be told.
inline int64_t allocated_bytes(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_blocks) * 512;
}

// Whether files in the folder `dir` can have holes: a probe grown to 4 GiB
// by setting its size must occupy (almost) nothing. The probe is removed.
inline bool sparse_files_supported(const QString& dir) {
    const QString probe = dir + QStringLiteral("/sparse-probe.bin");
    bool sparse = false;
    {
        QFile file(probe);
        if (file.open(QIODevice::WriteOnly) && file.resize(int64_t{1} << 32)) {
            const int64_t used = allocated_bytes(probe);
            sparse = used >= 0 && used < (int64_t{1} << 20);
        }
    }
    QFile::remove(probe);
    return sparse;
}

}  // namespace tarnvik::test
