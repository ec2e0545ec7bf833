#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <limits>

#include "base/file_access.h"
#include "chain_blocks.h"
#include "core/library_walk.h"
#include "core/n_pb_pblraw.h"
#include "core/unv_library.h"
#include "core/unv_node.h"
#include "core/unv_rawdata_reader.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"

namespace tarnvik {

// Chains and node trees whose blocks overlap: every link leads to a block
// not visited before, so only the file's size can end the walks.

namespace {

const char* form_name(library_form form) {
    return form == library_form::unicode ? "unicode" : "ansi";
}

// An entry "big.sru" and the object-info chain laid with data blocks 10
// bytes apart, so that each chain claims about fifty times its bytes.
library_writer overlapped_chains(library_form form, qsizetype data_size) {
    library_writer writer(form);
    writer.add_entry({"small.sru", "s"});
    writer.add_entry({"big.sru", QByteArray(data_size, 'b'), "note"});
    writer.set_object_info(checkout_records({{"a.pbl", QString(data_size, 'n'), "anna", 'o'}}));
    writer.overlap_chain("big.sru", 10).overlap_object_info(10);
    return writer;
}

// The root holds "root.sru"; its left link leads into a run of node blocks
// 68 (ANSI) or 84 (Unicode) bytes apart, each holding one entry.
library_writer overlapped_tree(library_form form) {
    library_writer writer(form);
    writer.add_entry({"root.sru", "r"});
    writer.set_free_blocks(200);
    writer.overlap_nodes();
    return writer;
}

// A chain read and what it collected: the result and the payload bytes.
struct chain_result {
    int result;
    qsizetype payload;
    library_damage damage;
};

}  // namespace

TEST(library_walk, chain_bounds_count_the_blocks_from_the_library_start) {
    struct Case {
        int64_t file_size, library_start, blocks;
    };
    const Case cases[] = {
        {0, 0, 1},         // an empty file: one block to find it cannot be read
        {1024, 0, 3},      // two blocks, and one for a start off the grid
        {1000, 0, 2},      // a partial block does not count
        {5000, 700, 9},    // 4,300 bytes of library: eight blocks and one
        {5000, 9000, 1},   // a start past the end leaves no room
        {5000, -512, 10},  // a negative start counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file_size << " from " << c.library_start);
        const chain_bounds bounds = chain_bounds_of(c.file_size, c.library_start);
        EXPECT_EQ(bounds.blocks, c.blocks);
        EXPECT_EQ(bounds.payload, c.file_size);
    }
}

TEST(library_walk, a_chain_through_every_block_of_a_file_is_read_whole) {
    // Sixty full blocks behind the header stand-in, linked from the last to
    // the first: the longest chain the file can hold without overlaps.
    QByteArray file(512, 'H');
    for (int i = 1; i <= 60; ++i)
        file += test::data_block(i > 1 ? (i - 1) * 512 : 0, 502, static_cast<char>('a' + i % 26));
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "full.bin", file);
    QByteArray data;
    EXPECT_EQ(unv_rawdata_reader().uf_get_data(path, 60 * 512, data), 1);
    EXPECT_EQ(data.size(), 60 * 502);
    EXPECT_EQ(n_pb_pblraw().of_readrawdata(path, 60 * 512, data), 60 * 502);
}

TEST(library_walk, overlapping_chains_end_as_damaged_within_the_file) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    const unv_rawdata_reader chains;
    using read_fn = std::function<chain_result(const QString& path, const library_layout&)>;
    const auto big = [](const library_layout& l) {
        return static_cast<int32_t>(l.entries[1].blocks.front());
    };
    struct Reader {
        const char* what;
        int damaged;  // the result that reports a damaged chain
        read_fn read;
        // What ends the walk: the bound, or for a reader of an entry, which
        // knows the size its chain must hold, the block that passes it.
        damage_kind kind = damage_kind::bound_reached;
    };
    const Reader readers[] = {
        {"of_readrawdata by name", -1,
         [&](const QString& path, const library_layout& l) {
             QByteArray data;
             const int result = raw.of_readrawdata(path, big(l), data);
             return chain_result{result, data.size(), raw.damage()};
         }},
        {"of_readrawdata on an open file", -1,
         [&](const QString& path, const library_layout& l) {
             const scoped_file file(path);
             QByteArray data;
             raw.clear_damage();
             const int result = raw.of_readrawdata(file.number(), big(l), data);
             return chain_result{result, data.size(), raw.damage()};
         }},
        {"of_readrawdata with a bound beyond the chain", -1,
         [&](const QString& path, const library_layout& l) {
             const scoped_file file(path);
             QByteArray data;
             const int32_t any = std::numeric_limits<int32_t>::max();
             raw.clear_damage();
             const int result = raw.of_readrawdata(file.number(), big(l), data, any);
             return chain_result{result, data.size(), raw.damage()};
         }},
        {"of_getbinarydata", -1,
         [&](const QString& path, const library_layout&) {
             QByteArray data;
             const int result = raw.of_getbinarydata(path, QString("big.sru"), data);
             return chain_result{result, data.size(), raw.damage()};
         },
         damage_kind::chain_long},
        {"uf_get_entry_data", -2,
         [&](const QString& path, const library_layout& l) {
             QByteArray data;
             const int result =
                 chains.uf_get_entry_data(path, big(l), l.entries[1].payload_size, data);
             return chain_result{result, data.size(), chains.damage()};
         },
         damage_kind::chain_long},
        {"uf_get_data", -2,
         [&](const QString& path, const library_layout& l) {
             QByteArray data;
             const int result = chains.uf_get_data(path, big(l), data);
             return chain_result{result, data.size(), chains.damage()};
         }},
        {"uf_get_data_asc", -2,
         [&](const QString& path, const library_layout& l) {
             QByteArray data;
             const int result = chains.uf_get_data_asc(path, big(l), data);
             return chain_result{result, data.size(), chains.damage()};
         }},
        {"uf_get_data_pbugg", -2,
         [&](const QString& path, const library_layout& l) {
             QByteArray data;
             const int result = chains.uf_get_data_pbugg(path, big(l), data);
             return chain_result{result, data.size(), chains.damage()};
         }},
        // The header states the chain's payload as an entry states its own.
        {"uf_load_blocks_of_object_info", -2,
         [&](const QString& path, const library_layout&) {
             unv_library library;
             library.uf_set_filename(path);
             QByteArray data;
             const int result = library.uf_load_blocks_of_object_info(data);
             return chain_result{result, data.size(), library.damage()};
         },
         damage_kind::chain_long},
    };
    // A large chain meets the bound on blocks, (file size - library start) /
    // 512 + 1; a small one, whose file has room for more blocks than bytes to
    // fill them, meets the bound on payload, the file's size.
    for (const qsizetype data_size : {60000, 1000}) {
        for (const auto form : {library_form::ansi, library_form::unicode}) {
            library_layout layout;
            const QByteArray file = overlapped_chains(form, data_size).build(&layout);
            const QString path = test::write_file(dir, "overlap.pbl", file);
            const int64_t blocks = file.size() / 512 + 1;
            for (const auto& r : readers) {
                SCOPED_TRACE(testing::Message()
                             << r.what << ", " << form_name(form) << ", " << data_size);
                const chain_result got = r.read(path, layout);
                EXPECT_EQ(got.result, r.damaged);
                // Noted at a block of the chain, inside the file.
                EXPECT_EQ(got.damage.kind, r.kind);
                EXPECT_GT(got.damage.offset, 0);
                EXPECT_LT(got.damage.offset, file.size());
                EXPECT_LE(got.payload, file.size());
                EXPECT_LE(got.payload, blocks * 502);
            }
        }
    }
}

TEST(library_walk, an_overlapping_chain_stamps_no_more_than_its_blocks) {
    QTemporaryDir dir;
    library_layout layout;
    const QByteArray file = overlapped_chains(library_form::ansi, 60000).build(&layout);
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "overlap.pbl", file)), 1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    std::vector<s_xref_libentry> owners;
    std::vector<s_xref_block> blocks;
    library.uf_get_xref_data(&blocks, &owners);
    // The cross-reference counts blocks, and every link of the chain leads
    // into the block where it stands: the owner's chain is its first block.
    const auto owner = std::find_if(owners.begin(), owners.end(),
                                    [](const auto& o) { return o.s_objectname == "big.sru"; });
    ASSERT_NE(owner, owners.end());
    const auto stamped = std::count_if(blocks.begin(), blocks.end(), [&](const auto& b) {
        return b.i_object_idx == owner->i_objectid;
    });
    EXPECT_EQ(stamped, 1);
    EXPECT_EQ(blocks[static_cast<std::size_t>(layout.entries[1].blocks.front() / 512)].i_object_idx,
              owner->i_objectid);
}

TEST(library_walk, overlapping_node_trees_are_walked_no_further_than_the_file_holds) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    struct Walk {
        const char* what;
        // The records the walk gives, each node holding one entry.
        std::function<qsizetype(const QString& path, const library_layout&, encoding)> records;
    };
    const Walk walks[] = {
        {"of_librarydirectory",
         [&](const QString& path, const library_layout&, encoding) {
             std::vector<s_pb_direntry> records;
             raw.of_librarydirectory(path, records);
             EXPECT_EQ(raw.damage().kind, damage_kind::bound_reached);
             return static_cast<qsizetype>(records.size());
         }},
        {"of_readnode",
         [&](const QString& path, const library_layout& l, encoding form) {
             const scoped_file file(path);
             std::vector<s_pb_direntry> records;
             raw.clear_damage();
             raw.of_readnode(file.number(), form, static_cast<int32_t>(l.root_node), records);
             EXPECT_EQ(raw.damage().kind, damage_kind::bound_reached);
             return static_cast<qsizetype>(records.size());
         }},
        {"uf_load_library_dump_fast",
         [&](const QString& path, const library_layout&, encoding) {
             unv_library library;
             library.uf_set_filename(path);
             std::vector<s_libentry> rows;
             library.uf_load_library_dump_fast(rows);
             EXPECT_EQ(library.damage().kind, damage_kind::bound_reached);
             EXPECT_EQ(static_cast<qsizetype>(rows.size()), library.node_parser()->uf_node_count());
             return static_cast<qsizetype>(rows.size());
         }},
        {"uf_load_library_xnod",
         [&](const QString& path, const library_layout&, encoding) {
             unv_library library;
             library.uf_set_filename(path);
             library.uf_load_library_xnod();
             EXPECT_EQ(library.damage().kind, damage_kind::bound_reached);
             return static_cast<qsizetype>(library.xnod_blocks().size());
         }},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        library_layout layout;
        const QByteArray file = overlapped_tree(form).build(&layout);
        const QString path = test::write_file(dir, "tree.pbl", file);
        const encoding read_form =
            form == library_form::unicode ? encoding::utf16le : encoding::ansi;
        // 200 free blocks hold more than a thousand overlapping nodes; the
        // file has room for 34 or 35 side by side.
        const qsizetype room = file.size() / 3072;
        for (const auto& w : walks) {
            SCOPED_TRACE(testing::Message() << w.what << ", " << form_name(form));
            const qsizetype records = w.records(path, layout, read_form);
            EXPECT_LE(records, room);
            EXPECT_GE(records, 2);  // the root and the first overlapping node
        }

        // A lookup finds the first overlapping node's entry, but the walk
        // ends before the last one.
        const QString first = library_writer::overlap_entry_name(0);
        const QString last = library_writer::overlap_entry_name(1000);
        QByteArray data("unchanged");
        EXPECT_EQ(raw.of_getbinarydata(path, first, data), 1);
        EXPECT_EQ(raw.of_getbinarydata(path, last, data), 0);
        const scoped_file file_number(path);
        int32_t offset = 0, size = 0;
        std::optional<QDateTime> modified;
        EXPECT_EQ(raw.of_readnodeandfind(file_number.number(), read_form,
                                         static_cast<int32_t>(layout.root_node), last, offset, size,
                                         modified),
                  0);
    }
}

}  // namespace tarnvik
