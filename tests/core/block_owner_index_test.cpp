#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/block_owner_index.h"
#include "core/unv_library.h"
#include "support/library_writer/library_writer.h"

namespace tarnvik {

namespace {

// Enough entries that an owner's index needs two bytes, and the owners the
// writer placed named block by block from its layout.
TEST(block_owner_index, names_the_owner_of_every_block_with_many_owners) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.pbl"));
    library_writer writer;
    const int entries = 600;
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i, 4, 10, QLatin1Char('0')),
                          QByteArray(i % 3 == 0 ? 1200 : 100, 'p')});
    library_layout layout;
    ASSERT_TRUE(writer.write_file(path, &layout));

    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    std::vector<uint32_t> owners;
    ASSERT_EQ(library.uf_load_block_owners(owners), 1);
    EXPECT_TRUE(library.xref_blocks().empty());
    const block_owner_index index(library.xref_libentries(), owners);
    const int64_t blocks = layout.file_size / 512;
    EXPECT_EQ(index.block_count(), blocks);
    // The full cross-reference gives every block the same owner.
    unv_library full;
    ASSERT_EQ(full.uf_set_filename(path), 1);
    ASSERT_EQ(full.uf_load_library_xref(), 1);
    for (int64_t b = 1; b <= blocks; ++b)
        ASSERT_EQ(index.owners(b, 1), full.uf_get_xref_info(int32_t(b), 1)) << "block " << b;
    // Two bytes per block and the names: far below the records' size.
    EXPECT_LT(index.memory_bytes(), std::size_t(blocks) * 2 + std::size_t(entries) * 64);

    for (int i = 0; i < entries; ++i) {
        const QString name = QStringLiteral("n_%1.sru").arg(i, 4, 10, QLatin1Char('0'));
        SCOPED_TRACE(name.toStdString());
        const auto& chain = layout.entries[std::size_t(i)].blocks;
        for (const int64_t offset : chain) {
            ASSERT_EQ(index.owners(offset / 512 + 1, 1), name);
        }
        // The chain's blocks in one range name the entry once.
        if (chain.size() > 1 && chain[1] == chain[0] + 512) {
            EXPECT_EQ(index.owners(chain[0] / 512 + 1, 2), name);
        }
    }
    const auto& last = layout.entries.back().blocks;
    const auto& before = layout.entries[std::size_t(entries - 2)].blocks;
    ASSERT_EQ(before.back() + 512, last.front());
    EXPECT_EQ(index.owners(before.back() / 512 + 1, 2), QStringLiteral("n_0598.sru; n_0599.sru"));
    EXPECT_EQ(index.owners(blocks, 3),
              QStringLiteral("n_0599.sru; read over EOF?; read over EOF?"));
    EXPECT_EQ(index.owners(1, 1), QStringLiteral("HDR*"));
    EXPECT_EQ(index.owners(0, 1), QString());
    EXPECT_EQ(index.owners(blocks + 1, 1), QString());
    EXPECT_EQ(index.owners(1, 0), QString());
}

}  // namespace

}  // namespace tarnvik
