/*
 * Exercises files reached by number: an open hands out a number of at least 1, which seeks and
 * reads then use until the close makes it invalid. A failed open, seek or read answers -1. Paths
 * that name something other than a regular file must be refused at once.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/file_access.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace tarnvik {

TEST(file_access, numbered_files_open_seek_read_and_close) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "data.bin", "0123456789");
    EXPECT_EQ(file_length(path), 10);
    EXPECT_EQ(file_length(dir.filePath("missing")), -1);
    EXPECT_EQ(file_open_read(dir.filePath("missing")), -1);
    EXPECT_EQ(file_open_read(QString()), -1);

    const int16_t first = file_open_read(path);
    const int16_t second = file_open_read(path);
    ASSERT_GE(first, 1);
    ASSERT_GE(second, 1);
    EXPECT_NE(first, second);

    QByteArray bytes;
    EXPECT_EQ(file_seek(first, 4), 4);
    EXPECT_EQ(file_read(first, bytes, 3), 3);
    EXPECT_EQ(bytes, "456");
    // The read of three bytes from 4 left the position at 7, so two back is 5, with five bytes
    // left for the next read.
    EXPECT_EQ(file_seek(first, -2, seek_origin::current), 5);
    EXPECT_EQ(file_read(first, bytes, 100), 5);  // fewer where the file ends
    EXPECT_EQ(bytes, "56789");
    EXPECT_EQ(file_read(first, bytes, 1), -1);  // at the end
    // A read that gets nothing also empties the buffer, which still held "56789".
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(file_seek(first, -1, seek_origin::end), 9);
    EXPECT_EQ(file_seek(first, -1), -1);        // before the start
    EXPECT_EQ(file_seek(first, 50), 50);        // past the end is allowed ...
    EXPECT_EQ(file_read(first, bytes, 4), -1);  // ... and reads nothing
    EXPECT_EQ(file_read(second, bytes, 2), 2);  // each number has its own position
    EXPECT_EQ(bytes, "01");

    EXPECT_TRUE(file_close(first));
    EXPECT_FALSE(file_close(first));
    EXPECT_EQ(file_read(first, bytes, 1), -1);
    EXPECT_EQ(file_seek(first, 0), -1);
    // The second file is still open here, so the number just freed is the one reused; a stale copy
    // of it would now reach the new file.
    EXPECT_EQ(file_open_read(path), first);  // a closed number is handed out again
    EXPECT_TRUE(file_close(first));
    EXPECT_TRUE(file_close(second));
}

TEST(file_access, only_regular_files_open_and_no_open_waits) {
    QTemporaryDir dir;
    const QString fifo = test::make_fifo(dir.filePath("pipe"));
    ASSERT_FALSE(fifo.isEmpty());
    const test::bound_socket socket(dir.filePath("socket"));
    ASSERT_TRUE(socket.is_bound());
    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"folder", dir.path()},
        {"named pipe that no one writes to", fifo},
        {"socket", dir.filePath("socket")},
        {"device that never ends", "/dev/zero"},
        {"device", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up before the open, so that an open stuck on the pipe is let go and reported rather
        // than hanging the test.
        const test::fifo_guard guard(fifo);
        const int16_t number = file_open_read(c.path);
        EXPECT_EQ(number, -1);
        EXPECT_FALSE(guard.released()) << "the open waited for a writer";
        // Reached only when the expectation above has failed, which does not end the loop.
        if (number >= 1)
            file_close(number);
    }
}

}  // namespace tarnvik
