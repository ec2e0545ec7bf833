#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/n_pb_pblraw.h"
#include "core/unv_library.h"
#include "core/unv_rawdata_reader.h"
#include "damage_records.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

// Where the library lies in its file: a library file of its own, or appended
// to an executable behind a stub, on the file's grid of 512-byte blocks or,
// behind a stub of 1,000 bytes, off it.
struct placement {
    const char* what;
    std::optional<qsizetype> stub;
};
const placement placements[] = {
    {"a library file", std::nullopt},
    {"an executable on the grid", 1024},
    {"an executable off the grid", 1000},
};

// Three entries in one node block: w_main.srw, n_cmt.sru with a comment, and
// n_long.sru, 2,287 bytes in a chain of five blocks.
library_writer three_entries(library_form form, const placement& where) {
    library_writer writer(form);
    writer.add_entry({QStringLiteral("w_main.srw"),
                      source_data(form, QStringLiteral("forward\r\n")), QString(), 1330716950});
    writer.add_entry({QStringLiteral("n_long.sru"), QByteArray(2287, 'l'), QString(), 1330716950});
    writer.add_entry({QStringLiteral("n_cmt.sru"), source_data(form, QStringLiteral("x")),
                      QStringLiteral("Comment"), 1330716950});
    if (where.stub)
        writer.set_executable(pe_stub(*where.stub));
    return writer;
}

const char* form_name(library_form form) {
    return form == library_form::ansi ? "ansi" : "unicode";
}

// The row of `name` among `rows`.
const s_libentry* row_named(const std::vector<s_libentry>& rows, const QString& name) {
    for (const s_libentry& row : rows) {
        if (row.s_objectname == name)
            return &row;
    }
    return nullptr;
}

}  // namespace

TEST(entry_record_damage, a_node_record_s_damage_is_told_by_every_read_on_the_grid_and_off_it) {
    // A node's entry record whose size its chain cannot hold, and a count
    // past the records the node holds, are its node block's damage, which
    // every read of the node's records tells there: the open, the search,
    // the node list, the cross-reference and the owners' walk of FileMon;
    // and the check the entry actions make of a listed entry refuses the
    // entry whose own record it is. Wherever the library lies in its file:
    // the cross-reference counts its blocks from the file's start, which a
    // library appended behind 1,000 bytes does not lie on.
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        damage_kind kind;
        const char* entry;  // the entry whose own record is at fault; null for none
    };
    const Case cases[] = {
        // The size counts the comment: a longer comment is in no chain.
        {"a comment length past the entry's size",
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("n_cmt.sru"), entry_field::comment_length, 32767);
         },
         damage_kind::size_without_chain, "n_cmt.sru"},
        // 32,767 records counted, three held.
        {"a count past the records' tags",
         [](library_writer& w) {
             w.patch(
                 [](const library_layout& l) {
                     return l.nodes[0].offset + library_format::node_entry_count_at;
                 },
                 QByteArray("\xFF\x7F", 2));
         },
         damage_kind::entry_without_tag, nullptr},
        // 2,287 bytes and no block to hold them.
        {"a size with no first block",
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("n_long.sru"), entry_field::first_block, 0);
         },
         damage_kind::size_without_chain, "n_long.sru"},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const placement& where : placements) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(form_name(form)) + ", " + where.what + ": " + c.what);
                library_writer writer = three_entries(form, where);
                c.damage(writer);
                library_layout layout;
                const QString path = test::write_file(dir, "lib.exe", writer.build(&layout));
                ASSERT_EQ(layout.nodes.size(), 1u);
                ASSERT_EQ(layout.library_start % library_format::block_size == 0,
                          where.stub.value_or(0) % library_format::block_size == 0);
                const library_damage expected = node_damage(c.kind, layout.nodes[0].offset);

                unv_library library;
                ASSERT_EQ(library.uf_set_filename(path), 1);
                std::vector<s_libentry> rows;
                ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
                EXPECT_EQ(library.damage(), expected) << "the open";
                std::vector<s_libentry> searched;
                ASSERT_EQ(library.uf_librarydirectory(searched), 1);
                EXPECT_EQ(library.damage(), expected) << "the search";
                ASSERT_EQ(library.uf_load_library_xnod(), 1);
                EXPECT_EQ(library.damage(), expected) << "the node list";
                ASSERT_EQ(library.uf_load_library_xref(), 1);
                EXPECT_EQ(library.damage(), expected) << "the cross-reference";
                std::vector<uint32_t> owners;
                ASSERT_EQ(library.uf_load_block_owners(owners), 1);
                EXPECT_EQ(library.damage(), expected) << "the owners of FileMon";
                if (c.entry == nullptr)
                    continue;
                const s_libentry* listed = row_named(rows, QString::fromUtf8(c.entry));
                ASSERT_NE(listed, nullptr);
                library_damage refused;
                EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, {*listed}, &refused), 1);
                EXPECT_EQ(refused, expected) << "the entry actions";
            }
        }
    }
}

TEST(entry_record_damage, a_node_cut_behind_a_record_listed_whole_leaves_its_list_incomplete) {
    // The node holds w_main.srw, n_long.sru and n_cmt.sru in that order. A
    // record listed whole whose size no chain holds (no first block for its
    // bytes, or a comment longer than its size) is the fault told; a record
    // behind it in the same node without its tag, or with a name length of
    // 0, ends the node's list there. Every read of the node's records tells
    // the first and keeps that the list lacks entries: the open, the
    // search, the node list, the cross-reference, FileMon's owners and the
    // check the entry actions make.
    QTemporaryDir dir;
    const placement& where = placements[0];
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        // The rows listed, sorted: a record with a name length of 0 is a row
        // without a name.
        std::vector<QString> listed;
    };
    const auto w_main = QStringLiteral("w_main.srw");
    const auto n_long = QStringLiteral("n_long.sru");
    const auto n_cmt = QStringLiteral("n_cmt.sru");
    const Case cases[] = {
        {"the first record without its first block, the second without its tag",
         [&](library_writer& w) {
             w.set_entry_field(w_main, entry_field::first_block, 0);
             w.set_entry_tag(n_long, "ENT?");
         },
         {w_main}},
        {"the first record without its first block, the second with a name length of 0",
         [&](library_writer& w) {
             w.set_entry_field(w_main, entry_field::first_block, 0);
             w.set_entry_field(n_long, entry_field::name_length, 0);
         },
         {QString(), w_main}},
        {"the first record's comment longer than its size, the second without its tag",
         [&](library_writer& w) {
             w.set_entry_field(w_main, entry_field::comment_length, 32767);
             w.set_entry_tag(n_long, "ENT?");
         },
         {w_main}},
        {"the second record without its first block, the third with a name length of 0",
         [&](library_writer& w) {
             w.set_entry_field(n_long, entry_field::first_block, 0);
             w.set_entry_field(n_cmt, entry_field::name_length, 0);
         },
         {QString(), n_long, w_main}},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer = three_entries(form, where);
            c.damage(writer);
            library_layout layout;
            const QString path = test::write_file(dir, "lib.pbl", writer.build(&layout));
            ASSERT_EQ(layout.nodes.size(), 1u);
            ASSERT_EQ(layout.nodes[0].entries, (std::vector<std::size_t>{0, 1, 2}));
            library_damage expected =
                node_damage(damage_kind::size_without_chain, layout.nodes[0].offset);
            expected.later_leaves_entries_out = true;
            ASSERT_TRUE(leaves_entries_out(expected));

            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> rows;
            ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
            std::vector<QString> names;
            for (const s_libentry& row : rows)
                names.push_back(row.s_objectname);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, c.listed) << "the open";
            EXPECT_EQ(library.damage(), expected) << "the open";
            std::vector<s_libentry> searched;
            ASSERT_EQ(library.uf_librarydirectory(searched), 1);
            EXPECT_EQ(searched.size(), c.listed.size()) << "the search";
            EXPECT_EQ(library.damage(), expected) << "the search";
            ASSERT_EQ(library.uf_load_library_xnod(), 1);
            EXPECT_EQ(library.damage(), expected) << "the node list";
            ASSERT_EQ(library.uf_load_library_xref(), 1);
            EXPECT_EQ(library.damage(), expected) << "the cross-reference";
            std::vector<uint32_t> owners;
            ASSERT_EQ(library.uf_load_block_owners(owners), 1);
            EXPECT_EQ(library.damage(), expected) << "the owners of FileMon";
            // The check of the listed entries walks the same records.
            const n_pb_pblraw reader;
            EXPECT_EQ(reader.of_entries_as_listed(path, rows), 1);
            EXPECT_EQ(reader.damage(), expected) << "the entry actions";
        }
    }
}

TEST(entry_record_damage, a_first_block_that_holds_no_data_is_told_by_every_read_that_reads_it) {
    // n_long.sru's record names a first block that holds none of its 2,287
    // bytes: none at all, a place inside the library's header, the root node
    // block, one byte off the library's grid, or its own first block that
    // links back to itself. The open reads the record and that block, as
    // the search does: each tells what it met there in the words the
    // cross-reference, which reads the whole chain, and the entry's own read
    // use. The node list reads the record alone, and tells the record that
    // names no block; so does FileMon's owners read, which shows no damage
    // and walks no chain for it.
    QTemporaryDir dir;
    using expected_damage = std::function<library_damage(const library_layout&)>;
    struct Case {
        const char* what;
        std::function<void(library_writer&, const library_layout&)> damage;
        expected_damage expected;
        // The node list, which reads no data block, and FileMon's owners,
        // which walk no chain, tell it.
        bool in_the_record;
    };
    const auto n_long = QStringLiteral("n_long.sru");
    const Case cases[] = {
        {"no first block, 2,287 bytes",
         [&](library_writer& w, const library_layout&) {
             w.set_entry_field(n_long, entry_field::first_block, 0);
         },
         [](const library_layout& l) {
             return node_damage(damage_kind::size_without_chain, l.nodes[0].offset);
         },
         true},
        {"a first block inside the header",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.library_start + 100);
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::bad_tag, l.library_start + 100);
         },
         false},
        {"a first block at the root node block",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.root_node);
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::node_in_chain, l.root_node);
         },
         false},
        {"a first block one byte off the grid",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.entries[1].blocks[0] + 1);
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::bad_tag, l.entries[1].blocks[0] + 1);
         },
         false},
        // A full first block, so that nothing but its link is at fault.
        {"a first block that links to itself",
         [&](library_writer& w, const library_layout& l) {
             w.set_chain_link(n_long, 0, static_cast<int32_t>(l.entries[1].blocks[0]));
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::loop, l.entries[1].blocks[0]);
         },
         false},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const placement& where : placements) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(form_name(form)) + ", " + where.what + ": " + c.what);
                library_writer writer = three_entries(form, where);
                const library_layout sound = writer.layout();
                ASSERT_EQ(sound.entries[1].blocks.size(), 5u);
                c.damage(writer, sound);
                library_layout layout;
                const QString path = test::write_file(dir, "lib.exe", writer.build(&layout));
                const library_damage expected = c.expected(layout);

                unv_library library;
                ASSERT_EQ(library.uf_set_filename(path), 1);
                std::vector<s_libentry> rows;
                ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
                EXPECT_EQ(library.damage(), expected) << "the open";
                const s_libentry* row = row_named(rows, n_long);
                ASSERT_NE(row, nullptr);
                std::vector<s_libentry> searched;
                ASSERT_EQ(library.uf_librarydirectory(searched), 1);
                EXPECT_EQ(library.damage(), expected) << "the search";
                ASSERT_EQ(library.uf_load_library_xnod(), 1);
                EXPECT_EQ(library.damage(), c.in_the_record ? expected : library_damage{})
                    << "the node list";
                ASSERT_EQ(library.uf_load_library_xref(), 1);
                EXPECT_EQ(library.damage(), expected) << "the cross-reference";
                std::vector<uint32_t> owners;
                ASSERT_EQ(library.uf_load_block_owners(owners), 1);
                EXPECT_EQ(library.damage(), c.in_the_record ? expected : library_damage{})
                    << "the owners of FileMon";
                // The entry actions check the listed record, then read the
                // chain; either refuses the entry, naming what it met.
                library_damage refused;
                EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, {*row}, &refused), 1);
                if (refused.sound()) {
                    QByteArray data;
                    const unv_rawdata_reader reader;
                    EXPECT_NE(reader.uf_get_entry_data(path, static_cast<uint32_t>(row->ul_offset),
                                                       row->l_size, data),
                              1);
                    refused = reader.damage();
                }
                EXPECT_EQ(refused, expected) << "the entry actions";
            }
        }
    }
}

}  // namespace tarnvik
