#include "base/whole_write.h"

#include <QFileDevice>

namespace tarnvik {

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
