/*
 * Checks how kind_of_file classifies a path and when open_regular_file agrees to open one. The
 * links, pipes and sockets are real ones made in a temporary folder, with /dev/null as the device.
 * Regular files must open in the requested mode, while pipes, folders and devices must be refused
 * at once with the QFile left closed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/regular_file.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace tarnvik {

TEST(regular_file, kinds_follow_links_and_a_dangling_link_is_missing) {
    QTemporaryDir dir;
    const QString file = test::write_file(dir, "app.pbl", "HDR*");
    const QString fifo = test::make_fifo(dir.filePath("pipe"));
    ASSERT_FALSE(fifo.isEmpty());
    const test::bound_socket socket(dir.filePath("socket"));
    ASSERT_TRUE(socket.is_bound());
    ASSERT_TRUE(QFile::link(file, dir.filePath("link to file")));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("link to pipe")));
    // The target is never created, so the link itself exists but following it leads nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    struct Case {
        QString path;
        file_kind kind;
    };
    const Case cases[] = {
        {file, file_kind::regular},
        {dir.filePath("link to file"), file_kind::regular},
        {dir.filePath("missing"), file_kind::missing},
        {dir.filePath("dangling"), file_kind::missing},
        {"", file_kind::missing},
        {dir.path(), file_kind::folder},
        {fifo, file_kind::fifo},
        {dir.filePath("link to pipe"), file_kind::fifo},
        {dir.filePath("socket"), file_kind::socket},
        {"/dev/null", file_kind::device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(kind_of_file(c.path), c.kind);
    }
}

TEST(regular_file, opens_regular_files_to_read_replace_or_append) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "out.txt", "old content");
    {
        QFile file(path);
        ASSERT_TRUE(open_regular_file(file));
        // "old content" is 11 bytes, and seeking to 4 skips "old ", which leaves "content" to
        // read.
        EXPECT_EQ(file.size(), 11);
        EXPECT_TRUE(file.seek(4));
        EXPECT_EQ(file.readAll(), "content");
        // The path is still a regular file; the call fails because this QFile is already open.
        EXPECT_FALSE(open_regular_file(file)) << "already open";
    }
    {
        QFile file(path);
        // Truncation matters here: writing three bytes over the old text without it would leave "
        // content" behind them.
        ASSERT_TRUE(open_regular_file(file, QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write("new"), 3);
    }
    {
        // The block above has ended, so its QFile is closed and "new" is on disk; appending "er"
        // then gives "newer".
        QFile file(path);
        ASSERT_TRUE(open_regular_file(file, QIODevice::WriteOnly | QIODevice::Append));
        EXPECT_EQ(file.write("er"), 2);
    }
    QFile file(path);
    ASSERT_TRUE(open_regular_file(file));
    EXPECT_EQ(file.readAll(), "newer");

    QFile created(dir.filePath("created.txt"));
    // Opening to write creates a file that is not there, while opening to read, below, fails and
    // creates nothing.
    EXPECT_TRUE(open_regular_file(created, QIODevice::WriteOnly | QIODevice::Truncate));
    QFile missing(dir.filePath("missing.txt"));
    EXPECT_FALSE(open_regular_file(missing));
    EXPECT_FALSE(missing.isOpen());
}

TEST(regular_file, what_is_not_a_file_is_refused_without_waiting) {
    QTemporaryDir dir;
    const QString fifo = test::make_fifo(dir.filePath("pipe"));
    ASSERT_FALSE(fifo.isEmpty());
    for (const QString& path : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        // A plain open of a pipe waits for a writer when reading and for a reader when writing, so
        // both directions are tried. ReadOnly is wrapped in OpenMode because the list needs a
        // single element type.
        for (const auto mode :
             {QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::WriteOnly | QIODevice::Truncate,
              QIODevice::WriteOnly | QIODevice::Append}) {
            SCOPED_TRACE(path.toStdString() + " mode " + std::to_string(mode.toInt()));
            // A new guard for each combination keeps the result of one open from counting against
            // the next.
            const test::fifo_guard guard(fifo);
            QFile file(path);
            EXPECT_FALSE(open_regular_file(file, mode));
            EXPECT_FALSE(file.isOpen());
            EXPECT_FALSE(guard.released()) << "the open waited for the other end";
        }
    }
}

}  // namespace tarnvik
