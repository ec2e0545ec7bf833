// What a block list saves from a block: chosen by the tag the file holds at
// the offset, whatever a list shows.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "base/text_codec.h"
#include "core/block_export.h"
#include "damage_records.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/sparse_files.h"
#include "support/test_files.h"

namespace tarnvik {

TEST(block_export, the_tag_in_the_file_chooses_chain_node_or_block) {
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(library_form::ansi, "forward"),
                      QStringLiteral("Main")});
    // 1013 bytes fill two data blocks of 502 and leave 9 for a third, so this chain has the blocks
    // 0, 1 and 2.
    writer.add_entry({QStringLiteral("d_long.srd"), QByteArray(2 * 502 + 9, 'd')});
    writer.set_free_blocks(1);
    library_layout layout;
    const QByteArray bytes = writer.build(&layout);
    const QString path = test::write_file(dir, QStringLiteral("x.pbl"), bytes);
    const auto& chain = layout.entries[1].blocks;

    struct Case {
        const char* what;
        int64_t offset;
        int16_t result;
        block_export::kind kind;
        QByteArray saved;
    };
    // A chain is saved as its payload alone, while a node or a plain block is saved as its raw
    // bytes, 3072 or 512 of them. Starting at chain[2] gives just the last 9 bytes: the read does
    // not go back to the chain's start.
    const Case cases[] = {
        // The payloads of the chain from the block on, in chain order.
        {"chain", chain[0], 1, block_export::kind::chain, QByteArray(2 * 502 + 9, 'd')},
        {"chain's last block", chain[2], 1, block_export::kind::chain, QByteArray(9, 'd')},
        {"node", layout.root_node, 1, block_export::kind::node, bytes.mid(layout.root_node, 3072)},
        {"header", 0, 1, block_export::kind::block, bytes.first(512)},
        {"free-block map", layout.bitmap_blocks.at(0), 1, block_export::kind::block,
         bytes.mid(layout.bitmap_blocks.at(0), 512)},
        // Past the end: nothing to read.
        {"past the end", bytes.size(), -1, block_export::kind::block, {}},
        {"negative", -512, -1, block_export::kind::block, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const block_export got = read_block_export(path, c.offset);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.what, c.kind);
        EXPECT_EQ(got.bytes, c.saved);
        // An offset with nothing to read gives -1 but reports no damage, which tells it apart from
        // a broken chain.
        EXPECT_TRUE(got.damage.sound());
    }
}

TEST(block_export, a_damaged_chain_saves_nothing_and_says_why) {
    using enum damage_kind;
    // The walk ends at a loop, but goes on past a block without its tag or
    // with a length it cannot hold: the record refuses the chain either way.
    const auto middle_block = [](const library_layout& l) { return l.entries[0].blocks[1]; };
    struct Case {
        const char* what;
        // Runs before the file is built, when no offsets are known yet. A patch is therefore given
        // as a function of the layout that works out its place.
        std::function<void(library_writer&)> damage;
        damage_kind kind;
        int block;  // the chain's block that holds the damage
    };
    const Case cases[] = {
        {"the last block links back to the first",
         [](library_writer& w) { w.loop_chain(QStringLiteral("d_long.srd"), 2, 0); }, loop, 2},
        {"a middle block without its tag",
         [&](library_writer& w) { w.patch(middle_block, "XXXX"); }, bad_tag, 1},
        {"a middle block stating -1 bytes",
         [&](library_writer& w) {
             // The block's length lies 8 bytes in, as two bytes; FF FF read as a signed 16-bit
             // number is -1.
             w.patch([&](const library_layout& l) { return middle_block(l) + 8; },
                     QByteArray("\xFF\xFF", 2));
         },
         bad_length, 1},
        {"a middle block stating 503 bytes",
         [&](library_writer& w) {
             // The low byte comes first: F7 01 is 0x01F7 = 503, one more than the 502 bytes a
             // block can hold.
             w.patch([&](const library_layout& l) { return middle_block(l) + 8; },
                     QByteArray("\xF7\x01", 2));
         },
         bad_length, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        library_writer writer(library_form::ansi);
        // Three full blocks, so that index 1 is a middle block and index 2 the last. The first
        // block stays whole in all the cases, which is why the export is still reported as a
        // chain.
        writer.add_entry({QStringLiteral("d_long.srd"), QByteArray(3 * 502, 'd')});
        c.damage(writer);
        library_layout layout;
        const QString path = test::write_file(dir, QStringLiteral("x.pbl"), writer.build(&layout));
        const auto& chain = layout.entries[0].blocks;
        const block_export got = read_block_export(path, chain[0]);
        EXPECT_EQ(got.result, -1);
        EXPECT_EQ(got.what, block_export::kind::chain);
        EXPECT_TRUE(got.bytes.isEmpty());
        // The damage names the offset of the block at fault. For the loop that is block 2, which
        // holds the link back, not block 0, which it leads to.
        EXPECT_EQ(got.damage, chain_damage(c.kind, chain[static_cast<std::size_t>(c.block)]));
    }
}

TEST(block_export, a_chain_past_2_gib_saves_whole) {
    QTemporaryDir dir;
    // The file is larger than 2 GiB but nearly all of it is a hole. Without sparse files that
    // space would really be taken up on the disk.
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    // 2147484160, beyond the largest signed 32-bit number and still a multiple of the 512-byte
    // block.
    const int64_t first = (int64_t{1} << 31) + 512;
    // With the 3 bytes of the comment this makes 1303, spread over three blocks as 502 + 502 +
    // 299, so links between far offsets are followed too.
    QByteArray data(1300, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 % 251);
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_far.srw"), data, QStringLiteral("far")});
    writer.set_chains_at(first);
    library_layout layout;
    const QString path = dir.filePath(QStringLiteral("far.pbl"));
    ASSERT_TRUE(writer.write_file(path, &layout));
    // Makes sure that the chain really starts at the far offset; otherwise the read below would
    // prove nothing about large offsets.
    ASSERT_EQ(layout.entries.at(0).blocks.front(), first);
    const block_export got = read_block_export(path, first);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.what, block_export::kind::chain);
    // The entry's comment is stored in the chain ahead of the source, so an export from the first
    // block includes it.
    EXPECT_EQ(got.bytes, encode_ansi(QStringLiteral("far")) + data);
}

}  // namespace tarnvik
