#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/whole_write.h"
#include "support/file_size_limit.h"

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

}  // namespace tarnvik
