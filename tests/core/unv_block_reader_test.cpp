#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/unv_block_reader.h"
#include "support/sparse_files.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

// n blocks of 512 bytes, block i filled with the letter 'a' + i.
QByteArray lettered_blocks(int n) {
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += QByteArray(512, static_cast<char>('a' + i));
    return bytes;
}

}  // namespace

TEST(unv_block_reader, returns_whole_blocks_or_nothing) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "three.bin", lettered_blocks(3));
    unv_block_reader reader;
    reader.uf_set_filename(path);
    EXPECT_EQ(reader.uf_get_filename(), path);
    struct Case {
        int32_t offset;
        QByteArray expected;
    };
    const Case cases[] = {
        {1024, QByteArray(512, 'c')},
        {0, QByteArray(512, 'a')},  // a move backwards
        {512, QByteArray(512, 'b')},
        {256, QByteArray(256, 'a') + QByteArray(256, 'b')},
        {1536, {}},  // the length: at the end
        {1100, {}},  // 436 bytes left
        {-1, {}},
        {2000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(reader.uf_read_block(c.offset), c.expected);
    }

    const QString small = test::write_file(dir, "small.bin", QByteArray(600, 'x'));
    reader.uf_set_filename(small);
    reader.uf_set_blocksize(1024);
    EXPECT_TRUE(reader.uf_read_block(0).isEmpty());
    reader.uf_set_blocksize(-1);  // taken unchecked: a huge block, never read
    EXPECT_TRUE(reader.uf_read_block(0).isEmpty());
}

TEST(unv_block_reader, reads_a_block_or_the_files_tail) {
    // Two whole blocks and 76 bytes: the dump views show the partial block too,
    // while uf_read_block keeps to whole blocks.
    QTemporaryDir dir;
    const QByteArray bytes = lettered_blocks(2) + QByteArray(76, 'c');
    const QString path = test::write_file(dir, "partial.bin", bytes);
    unv_block_reader reader;
    reader.uf_set_filename(path);
    struct Case {
        int64_t offset;
        QByteArray tail;
    };
    const Case cases[] = {
        {0, QByteArray(512, 'a')},
        {512, QByteArray(512, 'b')},
        {1024, QByteArray(76, 'c')},                        // the partial last block
        {1000, QByteArray(24, 'b') + QByteArray(76, 'c')},  // off the grid, near the end
        {1099, "c"},                                        // the last byte
        {1100, {}},                                         // the length
        {5000, {}},
        {-1, {}},
        {-512, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(reader.uf_read_block_or_tail(c.offset), c.tail);
    }
    // The whole-block read of the chain reader is unchanged at the tail.
    EXPECT_TRUE(reader.uf_read_block(int64_t{1024}).isEmpty());
    EXPECT_EQ(reader.uf_read_block(int64_t{512}), QByteArray(512, 'b'));

    // A file shorter than one block is all tail.
    reader.uf_set_filename(test::write_file(dir, "short.bin", QByteArray(40, 'x')));
    EXPECT_EQ(reader.uf_read_block_or_tail(0), QByteArray(40, 'x'));
    EXPECT_TRUE(reader.uf_read_block(0).isEmpty());
}

TEST(unv_block_reader, reads_at_offsets_past_4_gib) {
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    // Two blocks of 'a', a hole up to 5 GiB, then one block of 'z' and 100
    // bytes of 'y'.
    const int64_t far = int64_t{5} << 30;
    const QString path = dir.filePath("far.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024, 'a'));
        ASSERT_TRUE(file.seek(far));
        file.write(QByteArray(512, 'z') + QByteArray(100, 'y'));
    }
    unv_block_reader reader;
    reader.uf_set_filename(path);
    EXPECT_EQ(reader.file_length(), far + 612);
    EXPECT_EQ(reader.uf_read_block(far), QByteArray(512, 'z'));
    EXPECT_EQ(reader.uf_read_block(far - 512), QByteArray(512, '\0'));
    EXPECT_TRUE(reader.uf_read_block(far + 512).isEmpty());
    EXPECT_EQ(reader.uf_read_block_or_tail(far + 512), QByteArray(100, 'y'));
    // 4 GiB + 512 would be 512 in 32 bits: the 64-bit offset reads the hole.
    EXPECT_EQ(reader.uf_read_block((int64_t{1} << 32) + 512), QByteArray(512, '\0'));
}

TEST(unv_block_reader, keeps_its_file_open_until_pointed_elsewhere) {
    QTemporaryDir dir;
    const QString first = test::write_file(dir, "first.bin", lettered_blocks(2));
    const QString second = test::write_file(dir, "second.bin", lettered_blocks(1));
    unv_block_reader reader;
    reader.uf_set_filename(first);
    ASSERT_EQ(reader.uf_read_block(0).size(), 512);

    // The same name keeps the open file: it still reads after the name is gone.
    ASSERT_TRUE(QFile::remove(first));
    reader.uf_set_filename(first);
    EXPECT_EQ(reader.uf_read_block(512), QByteArray(512, 'b'));

    // Another name closes it; reads are bounded by the second file's length.
    reader.uf_set_filename(second);
    EXPECT_EQ(reader.uf_read_block(0), QByteArray(512, 'a'));
    EXPECT_TRUE(reader.uf_read_block(512).isEmpty());

    // The length taken at the open bounds reads even when the file grows.
    QFile grow(second);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write(QByteArray(512, 'z'));
    grow.close();
    EXPECT_TRUE(reader.uf_read_block(512).isEmpty());
}

TEST(unv_block_reader, a_missing_file_is_opened_once_it_exists) {
    QTemporaryDir dir;
    const QString later = dir.filePath("later.bin");
    unv_block_reader reader;
    reader.uf_set_filename(later);
    EXPECT_TRUE(reader.uf_read_block(0).isEmpty());
    EXPECT_TRUE(reader.uf_read_block(0).isEmpty());
    test::write_file(dir, "later.bin", lettered_blocks(1));
    EXPECT_EQ(reader.uf_read_block(0), QByteArray(512, 'a'));
}

TEST(unv_block_reader, block_objects_are_numbered_in_512_byte_steps) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "four.bin", lettered_blocks(4));
    unv_block_reader reader;
    reader.uf_set_filename(path);

    unv_file_block block;
    block.il_offset = 2;
    EXPECT_EQ(reader.uf_read_block(&block), 1);
    EXPECT_EQ(block.iblb_data, QByteArray(512, 'c'));

    // The number counts 512 bytes whatever the block size.
    reader.uf_set_blocksize(1024);
    block.il_offset = 1;
    EXPECT_EQ(reader.uf_read_block(&block), 1);
    EXPECT_EQ(block.iblb_data, QByteArray(512, 'b') + QByteArray(512, 'c'));

    block.il_offset = -1;
    EXPECT_EQ(reader.uf_read_block(&block), -1);
    EXPECT_EQ(block.iblb_data.size(), 1024);  // left as it was
    block.il_offset = 4;
    EXPECT_EQ(reader.uf_read_block(&block), -1);
    EXPECT_TRUE(block.iblb_data.isEmpty());
    block.il_offset = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(reader.uf_read_block(&block), -1);
    EXPECT_EQ(reader.uf_read_block(nullptr), -1);
}

TEST(unv_block_reader, the_file_length_is_the_one_taken_at_the_open) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "grows.bin", lettered_blocks(2));
    unv_block_reader reader;
    reader.uf_set_filename(dir.filePath("missing.bin"));
    EXPECT_EQ(reader.file_length(), 0);
    reader.uf_set_filename(path);
    EXPECT_EQ(reader.file_length(), 1024);
    // Bytes added while the file is open lie outside this opening's reads.
    test::write_file(dir, "grows.bin", lettered_blocks(3));
    EXPECT_EQ(reader.file_length(), 1024);
    EXPECT_TRUE(reader.uf_read_block(1024).isEmpty());
}

}  // namespace tarnvik
