#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "chain_blocks.h"
#include "core/unv_rawdata_reader.h"
#include "damage_records.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

using test::block_file;
using test::data_block;

}  // namespace

TEST(unv_rawdata_reader, collects_a_chain_with_a_code_for_every_damage) {
    // The damage is noted at the block that holds it; a fault of the first
    // link, which no block of the file names here, at the link itself.
    struct Case {
        const char* what;
        QByteArray file;
        int32_t first;
        int16_t result;
        QByteArray payload;
        damage_kind kind = damage_kind::none;
        int64_t at = 0;
    };
    using enum damage_kind;
    const Case cases[] = {
        {"one block", block_file({data_block(0, 100, 'a')}), 512, 1, QByteArray(100, 'a')},
        {"three blocks, not ascending",
         block_file({data_block(1536, 502, 'a'), data_block(0, 7, 'c'), data_block(1024, 0, 'b')}),
         512, 1, QByteArray(502, 'a') + QByteArray(7, 'c')},
        {"a middle block of used length 0",
         block_file({data_block(1024, 3, 'a'), data_block(1536, 0, 'b'), data_block(0, 2, 'c')}),
         512, 1, "aaacc"},
        {"used length 600 takes the 502 bytes", block_file({data_block(0, 600, 'a')}), 512, 1,
         QByteArray(502, 'a'), bad_length, 512},
        {"a negative used length adds nothing", block_file({data_block(0, -5, 'a')}), 512, 1, "",
         bad_length, 512},
        // Links are unsigned: one with its top bit set names 2 GiB, past this file's end.
        {"a next link with its top bit set leads past the end",
         block_file({data_block(static_cast<int32_t>(0x80000000u), 2, 'a')}), 512, -3, "aa",
         link_past_end, 512},
        {"a block that links to itself", block_file({data_block(512, 2, 'a')}), 512, -2, "aa", loop,
         512},
        {"A to B to A", block_file({data_block(1024, 2, 'a'), data_block(512, 2, 'b')}), 512, -2,
         "aabb", loop, 1024},
        {"a first block in the last 511 bytes", block_file({data_block(0, 2, 'a')}), 600, -3, "",
         unreadable_block, 600},
        // No block names the first one: it is at fault itself.
        {"a first block past the end", block_file({data_block(0, 2, 'a')}), 5000, -3, "",
         block_past_end, 5000},
        {"a second block that cannot be read", block_file({data_block(4096, 2, 'a')}), 512, -3,
         "aa", link_past_end, 512},
        // A node block's tag names the block it is.
        {"any tag is read as a data block", block_file({data_block(0, 2, 'a', "NOD*")}), 512, 1,
         "aa", node_met, 512},
        {"a first offset of 0", block_file({}), 0, -1, ""},
        {"a negative first offset", block_file({}), -512, -1, ""},
    };
    QTemporaryDir dir;
    const unv_rawdata_reader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const library_damage expected =
            c.kind == none ? library_damage{} : chain_damage(c.kind, c.at);
        const QString path = test::write_file(dir, "chain.bin", c.file);
        QByteArray data("kept");
        EXPECT_EQ(reader.uf_get_data(path, c.first, data), c.result);
        EXPECT_EQ(data, "kept" + c.payload);  // appended to what was there
        EXPECT_EQ(reader.damage(), expected);
        QByteArray asc;
        EXPECT_EQ(reader.uf_get_data_asc(path, c.first, asc), c.result);
        EXPECT_EQ(asc, c.payload);
        EXPECT_EQ(reader.damage(), expected);
        QByteArray pbugg;
        EXPECT_EQ(reader.uf_get_data_pbugg(path, c.first, pbugg), c.first < 1 ? 1 : c.result);
        EXPECT_EQ(pbugg, c.payload);
        EXPECT_EQ(reader.damage(), expected);
    }
    QByteArray data;
    EXPECT_EQ(reader.uf_get_data(dir.filePath("missing"), 512, data), -3);
}

TEST(unv_rawdata_reader, an_entry_is_read_only_from_a_chain_that_holds_its_size) {
    // Real libraries fill every block before a chain's last (502 bytes) and
    // give the chain exactly the bytes the entry's size states, its comment
    // included. Any other chain is damage, named at the block where it shows,
    // and gives nothing.
    struct Case {
        const char* what;
        QByteArray file;
        int32_t size;
        int16_t result;
        damage_kind kind = damage_kind::none;
        int64_t at = 0;
        int64_t first = 512;
    };
    using enum damage_kind;
    const QByteArray sound = block_file({data_block(1024, 502, 'a'), data_block(0, 7, 'b')});
    const Case cases[] = {
        {"a full block and a last one of 7 bytes", sound, 509, 1},
        {"one block of 100 bytes", block_file({data_block(0, 100, 'a')}), 100, 1},
        {"an empty entry", block_file({data_block(0, 0, 'a')}), 0, 1},
        // The blocks before the last: their bytes would be missing from the middle.
        {"a first block of 0 bytes that links on",
         block_file({data_block(1024, 0, 'a'), data_block(0, 7, 'b')}), 7, -2, not_full, 512},
        {"a first block of 300 bytes that links on",
         block_file({data_block(1024, 300, 'a'), data_block(0, 7, 'b')}), 307, -2, not_full, 512},
        {"a negative count before the last",
         block_file({data_block(1024, -5, 'a'), data_block(0, 7, 'b')}), 7, -2, bad_length, 512},
        // 509 bytes held: the last block shows a size the chain does not reach,
        // and the block that passes a smaller one shows that.
        {"a size of 600", sound, 600, -2, chain_short, 1024},
        {"a size of 508", sound, 508, -2, chain_long, 1024},
        {"a size of 400", sound, 400, -2, chain_long, 512},
        {"a negative size", sound, -1, -2, chain_long, 512},
        // Entry A: 512, 1024, 1536 (1,104 bytes). Entry B's first block at
        // 2048 links to A's second: B's chain ends in A's last block, 100
        // bytes short of the 1,204 bytes B states.
        {"a chain that runs into the middle of another's",
         block_file({data_block(1024, 502, 'a'), data_block(1536, 502, 'a'),
                     data_block(0, 100, 'a'), data_block(1024, 502, 'b')}),
         1204, -2, chain_short, 1536, 2048},
        // Any damage on the way refuses the entry, as the list's load would.
        {"a block without its tag",
         block_file({data_block(1024, 502, 'a', "XXX*"), data_block(0, 7, 'b')}), 509, -2, bad_tag,
         512},
        {"a loop", block_file({data_block(1024, 502, 'a'), data_block(512, 502, 'b')}), 1004, -2,
         loop, 1024},
    };
    QTemporaryDir dir;
    const unv_rawdata_reader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::write_file(dir, "chain.bin", c.file);
        QByteArray data("stale");
        EXPECT_EQ(reader.uf_get_entry_data(path, c.first, c.size, data), c.result);
        EXPECT_EQ(reader.damage(), c.kind == none ? library_damage{} : chain_damage(c.kind, c.at));
        if (c.result == 1)
            EXPECT_EQ(data.size(), c.size);
        else
            EXPECT_TRUE(data.isEmpty());
    }
}

TEST(unv_rawdata_reader, a_long_loop_ends_after_each_block_once) {
    // 2,000 blocks in a ring: every payload is read once, then -2.
    QByteArray file(512, 'H');
    const int n = 2000;
    for (int i = 1; i <= n; ++i)
        file += data_block(i < n ? (i + 1) * 512 : 512, 1, static_cast<char>('a' + i % 26));
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "ring.bin", file);
    QByteArray data;
    const unv_rawdata_reader reader;
    EXPECT_EQ(reader.uf_get_data(path, 512, data), -2);
    EXPECT_EQ(data.size(), n);
    // The last block links back to the first.
    EXPECT_EQ(reader.damage(), chain_damage(damage_kind::loop, int64_t{n} * 512));
}

TEST(unv_rawdata_reader, a_set_origin_takes_the_first_links_fault_and_the_walk) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "chain.bin", block_file({data_block(0, 2, 'a')}));
    unv_rawdata_reader reader;
    reader.set_damage_origin(0, damage_walk::object_info);
    QByteArray data;
    EXPECT_EQ(reader.uf_get_data(path, 5000, data), -3);
    EXPECT_EQ(reader.damage(),
              (library_damage{damage_kind::link_past_end, 0, damage_walk::object_info}));
    // The next call starts a new record.
    EXPECT_EQ(reader.uf_get_data(path, 512, data), 1);
    EXPECT_EQ(reader.damage(), library_damage{});
}

}  // namespace tarnvik
