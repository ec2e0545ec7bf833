#include "base/whole_write.h"

#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <cerrno>
#include <csignal>

#include "base/regular_file.h"

namespace tarnvik {

namespace {

// Has the system put the file's bytes on disk. A file system that keeps no
// such promise (EINVAL, EROFS for a special one) has nothing to say; any
// other error, such as a full disk found only now, fails the write.
bool synced(QSaveFile& file, QString& reason) {
    const int handle = file.handle();
    if (handle < 0 || ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS)
        return true;
    reason = qt_error_string(errno);
    return false;
}

}  // namespace

void fail_writes_past_the_size_limit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void restore_the_size_limit_signal() {
    struct sigaction system_default {};
    system_default.sa_handler = SIG_DFL;
    sigemptyset(&system_default.sa_mask);
    ::sigaction(SIGXFSZ, &system_default, nullptr);
}

whole_file write_file_whole(const QString& path, const std::function<bool(QFileDevice&)>& fill) {
    whole_file result;
    const file_kind kind = kind_of_file(path);
    if (kind != file_kind::regular && kind != file_kind::missing) {
        result.reason = not_a_file_text(path, kind);
        return result;
    }
    whole_writes<QSaveFile> file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // Qt refuses an existing file that may not be written in words of its
        // own that name the path again ("Existing file ... is not writable"):
        // the system's reason stands in their place.
        const bool denied =
            kind == file_kind::regular && ::access(QFile::encodeName(path).constData(), W_OK) != 0;
        result.reason = denied ? qt_error_string(errno) : file.errorString();
        return result;
    }
    const auto give_up = [&file, &result](QString reason) {
        result.reason = std::move(reason);
        file.cancelWriting();
        return result;
    };
    const bool filled = fill(file);
    if (file.cut())
        return give_up(file.cut_reason());
    if (!filled || !flush_whole(file))
        return give_up(file.error() != QFileDevice::NoError ? file.errorString() : QString());
    if (QString reason; !synced(file, reason))
        return give_up(reason);
    if (!file.commit()) {
        result.reason = file.errorString();
        return result;
    }
    result.written = true;
    return result;
}

whole_file write_file_whole(const QString& path, QByteArrayView bytes) {
    return write_file_whole(path, [bytes](QFileDevice& file) { return write_whole(file, bytes); });
}

bool was_cut(const QIODevice& device) {
    const auto* cut = dynamic_cast<const write_cut*>(&device);
    return cut && cut->cut();
}

int cut_error(const QIODevice& device) {
    const auto* cut = dynamic_cast<const write_cut*>(&device);
    return cut ? cut->cut_error() : 0;
}

bool write_whole(QFileDevice& file, QByteArrayView bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qint64 written = file.write(bytes.data() + at, bytes.size() - at);
        if (written <= 0)
            return false;
        at += qsizetype(written);
    }
    return file.error() == QFileDevice::NoError;
}

bool flush_whole(QFileDevice& file) {
    // A flush cut short says only "Unknown error"; the next one, which
    // writes nothing, carries the system's reason. Go on while each writes
    // something.
    for (qint64 left = file.bytesToWrite(); left > 0;) {
        if (file.flush())
            break;
        const qint64 now = file.bytesToWrite();
        if (now >= left)
            return false;
        left = now;
    }
    return file.error() == QFileDevice::NoError;
}

}  // namespace tarnvik
