#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/whole_write.h"
#include "support/file_size_limit.h"
#include "support/test_files.h"

namespace tarnvik {

TEST(whole_write, a_write_the_disk_cuts_short_fails_with_the_system_s_reason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* what;
        qsizetype size;
        qint64 room;  // bytes a file may hold; 0: no limit
        bool whole;
    };
    const Case cases[] = {
        {"room for all", 5000, 0, true},
        {"a buffered write cut short", 5000, 1000, false},
        {"a write past the buffer cut short", 100000, 1000, false},
        {"room to the last byte", 5000, 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        const QByteArray bytes(c.size, 'x');
        bool written = false;
        QString reason;
        {
            QSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            std::optional<test::file_size_limit> full;
            if (c.room > 0) {
                full.emplace(rlim_t(c.room));
                if (!full->holds())
                    continue;
            }
            written = write_whole(file, bytes) && flush_whole(file) && file.commit();
            reason = file.errorString();
        }
        EXPECT_EQ(written, c.whole);
        if (c.whole) {
            QFile back(path);
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            EXPECT_EQ(back.readAll(), bytes);
        } else {
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
        }
    }
}

// A file written whole takes the old one's place, or the old one stays byte
// for byte with nothing left beside it and the system's reason said. The
// small writes are the ones a plain QSaveFile commits cut short: their bytes
// wait in its buffer until the close that fails.
TEST(whole_write, a_file_is_replaced_only_when_written_whole) {
    const QByteArray old_bytes = "[DW_Kastel]\r\nLocation=/opt/dw_kastel.exe\r\n";
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 room;   // bytes a file may hold; 0: no limit
        bool fill_ok;  // what the filling step answers
        bool written;
        QString reason;  // for a file left as it was
    };
    const Case cases[] = {
        {"a small write on a full disk", QByteArray(69, 'n'), 16, true, false, too_large},
        {"a write of one buffer's size", QByteArray(16384, 'n'), 4096, true, false, too_large},
        {"a write past the buffer", QByteArray(100000, 'n'), 4096, true, false, too_large},
        {"room for all", QByteArray(69, 'n'), 0, true, true, {}},
        {"an empty file", QByteArray(), 16, true, true, {}},
        {"the filler gives up", QByteArray(69, 'n'), 0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("app.pbg");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write(old_bytes), old_bytes.size());
        }
        whole_file result;
        {
            std::optional<test::file_size_limit> full;
            if (c.room > 0) {
                full.emplace(rlim_t(c.room));
                if (!full->holds())
                    GTEST_SKIP() << "no file size limit can be set";
            }
            result = write_file_whole(
                path, [&c](QFileDevice& file) { return write_whole(file, c.bytes) && c.fill_ok; });
        }
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(bool(result), c.written);
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.written ? c.bytes : old_bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"app.pbg"});
        EXPECT_EQ(result.reason, c.reason);
    }
}

// A writer that streams through QDataStream stops at its first short write
// and says nothing, as QPdfWriter does: the file's device must fail a write
// that the disk cuts short (one past Qt's 16 KiB buffer goes straight to the
// system), or the cut file would be committed as whole.
TEST(whole_write, a_single_write_cut_short_under_a_stream_is_not_saved) {
    const QByteArray old_bytes = "old";
    const QByteArray bytes(100000, 's');
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const qint64 room : {qint64(4096), qint64(16384), qint64(50000), qint64(99999)}) {
        SCOPED_TRACE(room);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("list.pdf");
        ASSERT_NO_FATAL_FAILURE(test::write_all(path, old_bytes));
        whole_file result;
        {
            test::file_size_limit full(rlim_t{static_cast<rlim_t>(room)});
            if (!full.holds())
                GTEST_SKIP() << "no file size limit can be set";
            result = write_file_whole(path, [&bytes](QFileDevice& file) {
                QDataStream stream(&file);
                stream.writeRawData(bytes.data(), int(bytes.size()));
                return true;  // as a writer that does not look
            });
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(result.reason, too_large);
        EXPECT_EQ(test::read_all(path), old_bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"list.pdf"});
    }
}

// Only a regular file, or none, is replaced: what stands in a file's place
// stays and is named; a folder that cannot hold the file is the system's.
TEST(whole_write, what_is_no_file_is_left_alone_and_named) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString folder = dir.filePath("folder");
    const whole_file into_folder = write_file_whole(folder, QByteArrayView("x"));
    EXPECT_FALSE(into_folder);
    EXPECT_EQ(into_folder.reason, folder + " is a folder, not a file.");
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const whole_file nowhere =
        write_file_whole(dir.filePath("missing/app.pbg"), QByteArrayView("x"));
    EXPECT_FALSE(nowhere);
    EXPECT_FALSE(nowhere.reason.isEmpty());

    const QString fresh = dir.filePath("new.pbg");
    EXPECT_TRUE(write_file_whole(fresh, QByteArrayView("fresh")));
    QFile back(fresh);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "fresh");
}

}  // namespace tarnvik
