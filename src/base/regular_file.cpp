#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace tarnvik {

namespace {

// Closes `fd` after a failed call, keeping that call's reason in errno.
void close_keeping_errno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

file_kind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode))
        return file_kind::regular;
    if (S_ISDIR(mode))
        return file_kind::folder;
    if (S_ISFIFO(mode))
        return file_kind::fifo;
    if (S_ISSOCK(mode))
        return file_kind::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return file_kind::device;
    return file_kind::other;
}

}  // namespace

file_kind kind_of_file(const QString& name) {
    if (name.isEmpty())
        return file_kind::missing;
    struct stat info {};
    if (::stat(QFile::encodeName(name).constData(), &info) != 0)
        return file_kind::missing;
    return kind_of_mode(info.st_mode);
}

QString not_a_file_reason(file_kind kind) {
    switch (kind) {
        case file_kind::missing:
        case file_kind::regular:
            return {};
        case file_kind::folder:
            return QStringLiteral("a folder, not a file");
        case file_kind::fifo:
            return QStringLiteral("a named pipe (FIFO), not a file");
        case file_kind::socket:
            return QStringLiteral("a socket, not a file");
        case file_kind::device:
            return QStringLiteral("a device, not a file");
        case file_kind::other:
            break;
    }
    return QStringLiteral("not a regular file");
}

QString not_a_file_text(const QString& name, file_kind kind) {
    const QString reason = not_a_file_reason(kind);
    return reason.isEmpty() ? QString() : QStringLiteral("%1 is %2.").arg(name, reason);
}

bool open_regular_file(QFile& file, QIODevice::OpenMode mode) {
    if (file.isOpen())
        return false;
    const bool write = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    if (write && mode.testFlag(QIODevice::ReadOnly))
        return false;  // no caller reads and writes one file
    const QString name = file.fileName();
    // Checked before the open, so that nothing that is not a file is ever
    // opened (opening a device may have effects of its own) ...
    const file_kind before = kind_of_file(name);
    if (before != file_kind::regular && !(write && before == file_kind::missing))
        return false;

    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (write)
        flags |= O_WRONLY | O_CREAT | (mode.testFlag(QIODevice::Append) ? O_APPEND : 0);
    else
        flags |= O_RDONLY;
    const int fd = ::open(QFile::encodeName(name).constData(), flags, 0666);
    if (fd < 0)
        return false;
    // ... and again on what was opened, for a name that changed meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close_keeping_errno(fd);
        return false;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close_keeping_errno(fd);
        return false;
    }
    // Truncated only now that it is known to be a regular file.
    if (write && !mode.testFlag(QIODevice::Append) && ::ftruncate(fd, 0) != 0) {
        close_keeping_errno(fd);
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        close_keeping_errno(fd);
        return false;
    }
    return true;
}

}  // namespace tarnvik
