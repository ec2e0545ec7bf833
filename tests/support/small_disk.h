#pragma once

// A disk of its own with little room, for tests of writers that must keep a
// file whole when the disk fills and must write one that fits: a memory file
// system (tmpfs) of `bytes` mounted on a new temporary folder for as long as
// the object lives. Mounting needs the superuser's CAP_SYS_ADMIN; where it
// cannot be had, holds() is false and the test skips, saying why.
//
//   test::small_disk disk(512 * 1024);
//   if (!disk.holds())
//       GTEST_SKIP() << disk.why_not().toStdString();
//   ... write disk.filePath("x.pdf") ...

#include <sys/mount.h>

#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tarnvik::test {

class small_disk {
public:
    explicit small_disk(int64_t bytes) {
        if (!place_.isValid()) {
            why_not_ = QStringLiteral("no temporary folder for a disk");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(qlonglong(bytes)) + ",mode=0700";
        if (::mount("tarnvik-test", QFile::encodeName(place_.path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) != 0) {
            why_not_ = QStringLiteral("a small disk cannot be mounted here: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~small_disk() {
        // Detached, so that a file still open elsewhere cannot keep the
        // folder from being removed.
        if (mounted_)
            ::umount2(QFile::encodeName(place_.path()).constData(), MNT_DETACH);
    }
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    bool holds() const { return mounted_; }
    const QString& why_not() const { return why_not_; }
    QString path() const { return place_.path(); }
    QString filePath(const QString& name) const { return place_.filePath(name); }

private:
    QTemporaryDir place_;
    bool mounted_ = false;
    QString why_not_;
};

}  // namespace tarnvik::test
