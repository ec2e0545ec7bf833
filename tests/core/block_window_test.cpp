#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/block_window.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

// `size` bytes in which no run of 512 repeats at another offset nearby: the
// byte at i is i's low byte plus its second byte, so that a block read at
// the wrong offset or cut short shows.
QByteArray counted_bytes(int64_t size) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    for (int64_t i = 0; i < size; ++i)
        bytes[static_cast<qsizetype>(i)] = static_cast<char>((i & 0xff) + ((i >> 8) & 0xff));
    return bytes;
}

}  // namespace

// The reads come in this order on one window, since what the window holds
// decides which of them read the file again.
TEST(block_window, gives_each_block_as_one_read_of_it_would) {
    // The first window is the largest; those after it that give one block
    // each are smaller, down to a page, and the last of them asks for more
    // bytes than the file has behind it.
    constexpr int64_t window = block_window::largest_window;
    constexpr int64_t size = window + 54'564;
    const QByteArray bytes = counted_bytes(size);
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "counted.bin", bytes);
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    struct Case {
        const char* what;
        int64_t at;
        int64_t length;  // the bytes from `at` that come; 0: none
    };
    const Case cases[] = {
        {"the first block", 0, 512},
        {"a block inside the window, off the grid", 1000, 512},
        {"a block that runs past a window's end, not the file's", window - 100, 512},
        {"a block before the window", 512, 512},
        {"the same block again, past a smaller window", window - 100, 512},
        {"a block past the window", window + 1000, 512},
        {"the last whole block, whose window reaches the end", size - 512, 512},
        {"the last block, cut by the end of the file", size - 300, 300},
        {"a block at the end of the file", size, 0},
        {"a block past the end of the file", size + 4096, 0},
        {"the cut block, read again from its own offset", size - 300, 300},
        {"a block below offset 0", -512, 0},
    };
    block_window reader(descriptor);
    QByteArray block("left over");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reader.read(c.at, block), c.length > 0);
        EXPECT_EQ(block, c.length > 0 ? bytes.mid(static_cast<qsizetype>(c.at),
                                                  static_cast<qsizetype>(c.length))
                                      : QByteArray());
    }
    ::close(descriptor);
}

TEST(block_window, a_failed_read_gives_no_bytes) {
    block_window reader(-1);
    QByteArray block("left over");
    EXPECT_FALSE(reader.read(0, block));
    EXPECT_TRUE(block.isEmpty());
}

}  // namespace tarnvik
