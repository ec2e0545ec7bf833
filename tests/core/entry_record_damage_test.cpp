#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A node's 16-bit field as it is stored, low byte first.
QByteArray field16(int value) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(value & 0xff);
    bytes[1] = static_cast<char>((value >> 8) & 0xff);
    return bytes;
}

// What each read of a library's node records told, in the order they ran:
// the open, the search, the node list, the cross-reference and FileMon's
// owners; with the open's rows and how many rows the search found.
struct every_read {
    std::vector<s_libentry> rows;
    std::size_t searched = 0;
    std::vector<std::pair<std::string, library_damage>> told;
};

// Reads the library at `path` each of those ways in turn, as the views do.
void read_every_way(const QString& path, every_read& read) {
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    ASSERT_EQ(library.uf_load_library_dump_fast(read.rows), 1);
    read.told.emplace_back("the open", library.damage());
    std::vector<s_libentry> searched;
    ASSERT_EQ(library.uf_librarydirectory(searched), 1);
    read.searched = searched.size();
    read.told.emplace_back("the search", library.damage());
    ASSERT_EQ(library.uf_load_library_xnod(), 1);
    read.told.emplace_back("the node list", library.damage());
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    read.told.emplace_back("the cross-reference", library.damage());
    std::vector<uint32_t> owners;
    ASSERT_EQ(library.uf_load_block_owners(owners), 1);
    read.told.emplace_back("the owners of FileMon", library.damage());
}

// Whether `read` reads the node records alone and walks no entry's chain.
bool walks_no_chain(const std::string& read) {
    return read == "the node list" || read == "the owners of FileMon";
}

// The names of `rows`, sorted.
std::vector<QString> sorted_names(const std::vector<s_libentry>& rows) {
    std::vector<QString> names;
    for (const s_libentry& row : rows)
        names.push_back(row.s_objectname);
    std::sort(names.begin(), names.end());
    return names;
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

                every_read read;
                ASSERT_NO_FATAL_FAILURE(read_every_way(path, read));
                for (const auto& [way, told] : read.told)
                    EXPECT_EQ(told, expected) << way;
                if (c.entry == nullptr)
                    continue;
                const s_libentry* listed = row_named(read.rows, QString::fromUtf8(c.entry));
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

            every_read read;
            ASSERT_NO_FATAL_FAILURE(read_every_way(path, read));
            EXPECT_EQ(sorted_names(read.rows), c.listed) << "the open";
            EXPECT_EQ(read.searched, c.listed.size()) << "the search";
            for (const auto& [way, told] : read.told)
                EXPECT_EQ(told, expected) << way;
            // The check of the listed entries walks the same records.
            const n_pb_pblraw reader;
            EXPECT_EQ(reader.of_entries_as_listed(path, read.rows), 1);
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
             return chain_damage(damage_kind::header_met, l.library_start + 100);
         },
         false},
        {"a first block at the root node block",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.root_node);
         },
         [](const library_layout& l) { return chain_damage(damage_kind::node_met, l.root_node); },
         false},
        {"a first block one byte off the grid",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.entries[1].blocks[0] + 1);
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::inside_data, l.entries[1].blocks[0] + 1);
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

                every_read read;
                ASSERT_NO_FATAL_FAILURE(read_every_way(path, read));
                for (const auto& [way, told] : read.told)
                    EXPECT_EQ(told,
                              c.in_the_record || !walks_no_chain(way) ? expected : library_damage{})
                        << way;
                const s_libentry* row = row_named(read.rows, n_long);
                ASSERT_NE(row, nullptr);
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

TEST(entry_record_damage, a_name_or_a_count_that_hides_an_entry_is_told_by_every_read) {
    // The root node holds w_main.srw, n_long.sru and n_cmt.sru in that
    // order. Its records end where its free byte count says (3,072 less it),
    // each name with one NUL at its stated length, as in every real library.
    // A name cut by its length or ended by a NUL inside it is listed as
    // stored, which is not the entry's name: the node is damaged and the
    // list lacks that entry. A count lowered, or negative, names fewer
    // records than the node holds: the records found past it are listed,
    // and one lost behind it is told where the free byte count ends the
    // records. Every read of the node tells it: the open, the search, the
    // node list, the cross-reference, FileMon's owners and the check the
    // entry actions make.
    QTemporaryDir dir;
    struct Case {
        const char* what;
        // The damage, given the character width of the form.
        std::function<void(library_writer&, int)> damage;
        std::vector<QString> listed;  // sorted
        damage_kind kind;
        bool lacks;  // the list may lack entries
        // The row the entry actions refuse, its name not the entry's whole
        // name; none when empty.
        QString refused = {};
    };
    namespace format = library_format;
    const auto w_main = QStringLiteral("w_main.srw");
    const auto n_long = QStringLiteral("n_long.sru");
    const auto n_cmt = QStringLiteral("n_cmt.sru");
    const auto name_length = [](const QString& entry, int characters) {
        return [=](library_writer& w, int width) {
            w.set_entry_field(entry, entry_field::name_length, characters * width);
        };
    };
    // The record's name with a NUL in place of its character `at`.
    const auto nul_in_name = [](std::size_t record, int at) {
        return [=](library_writer& w, int width) {
            w.patch(
                [=](const library_layout& l) {
                    return l.nodes[0].records[record] + format::entry_of(width == 2).name() +
                           at * width;
                },
                QByteArray(width, '\0'));
        };
    };
    const auto node_field = [](int64_t field, int value) {
        return [=](library_writer& w, int) {
            w.patch([=](const library_layout& l) { return l.nodes[0].offset + field; },
                    field16(value));
        };
    };
    const auto both = [](std::function<void(library_writer&, int)> a,
                         std::function<void(library_writer&, int)> b) {
        return [=](library_writer& w, int width) {
            a(w, width);
            b(w, width);
        };
    };
    const auto lose = [&](const QString& entry) {
        return [=](library_writer& w, int) { w.set_entry_tag(entry, "ENT?"); };
    };
    const Case cases[] = {
        // The last record's name length set to two characters: "n_", with
        // n_cmt.sru's first block and size.
        {"the last name's length cut to two characters",
         name_length(n_cmt, 2),
         {QStringLiteral("n_"), n_long, w_main},
         damage_kind::name_not_ended,
         true,
         QStringLiteral("n_")},
        {"the last name's length one character short",
         name_length(n_cmt, 9),
         {n_cmt, n_long, w_main},
         damage_kind::name_not_ended,
         true,
         n_cmt},
        {"the last name's length one character long",
         name_length(n_cmt, 11),
         {n_cmt, n_long, w_main},
         damage_kind::name_not_ended,
         true,
         n_cmt},
        // Random damage: a NUL early in the name.
        {"a NUL inside the last name",
         nul_in_name(2, 3),
         {QStringLiteral("n_c"), n_long, w_main},
         damage_kind::name_not_ended,
         true,
         QStringLiteral("n_c")},
        // The records behind it are read where the stated length puts them,
        // in the middle of the name: none is there.
        {"the first name's length cut to two characters",
         name_length(w_main, 2),
         {QStringLiteral("w_")},
         damage_kind::name_not_ended,
         true,
         QStringLiteral("w_")},
        // The records past the count are listed; the one lost behind them
        // leaves the rest of the node out.
        {"a count of one and the second record lost",
         both(node_field(format::node_entry_count_at, 1), lose(n_long)),
         {w_main},
         damage_kind::entries_end_early,
         true},
        {"a negative count and the second record lost",
         both(node_field(format::node_entry_count_at, 0xFFFF), lose(n_long)),
         {w_main},
         damage_kind::entries_end_early,
         true},
        {"a count of one and the last record lost",
         both(node_field(format::node_entry_count_at, 1), lose(n_cmt)),
         {n_long, w_main},
         damage_kind::entries_end_early,
         true},
        {"a count of one, every record held",
         node_field(format::node_entry_count_at, 1),
         {n_cmt, n_long, w_main},
         damage_kind::count_short,
         false},
        {"a negative count, every record held",
         node_field(format::node_entry_count_at, 0x8000),
         {n_cmt, n_long, w_main},
         damage_kind::count_short,
         false},
        // A free byte count that ends the records inside the last one, or
        // at the node's end: nothing is lost the first time, something may
        // be the second.
        {"a free byte count that ends the records inside the last",
         [](library_writer& w, int) {
             w.patch(
                 [](const library_layout& l) {
                     return l.nodes[0].offset + format::node_space_left_at;
                 },
                 field16(format::node_size - 40));
         },
         {n_cmt, n_long, w_main},
         damage_kind::entries_past_free,
         false},
        {"a free byte count of 0",
         [](library_writer& w, int) {
             w.patch(
                 [](const library_layout& l) {
                     return l.nodes[0].offset + format::node_space_left_at;
                 },
                 field16(0));
         },
         {n_cmt, n_long, w_main},
         damage_kind::entries_end_early,
         true},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        const int width = form == library_form::ansi ? 1 : 2;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer = three_entries(form, placements[0]);
            c.damage(writer, width);
            library_layout layout;
            const QString path = test::write_file(dir, "lib.pbl", writer.build(&layout));
            ASSERT_EQ(layout.nodes.size(), 1u);
            ASSERT_EQ(layout.nodes[0].entries, (std::vector<std::size_t>{0, 1, 2}));
            const library_damage expected = node_damage(c.kind, layout.nodes[0].offset);
            EXPECT_EQ(leaves_entries_out(expected), c.lacks);

            every_read read;
            ASSERT_NO_FATAL_FAILURE(read_every_way(path, read));
            EXPECT_EQ(sorted_names(read.rows), c.listed) << "the open";
            EXPECT_EQ(read.searched, c.listed.size()) << "the search";
            const library_damage opened = read.told.front().second;
            EXPECT_EQ(opened.kind, expected.kind) << "the open";
            EXPECT_EQ(opened.offset, expected.offset) << "the open";
            EXPECT_EQ(leaves_entries_out(opened), c.lacks) << "the open";
            for (const auto& [way, told] : read.told)
                EXPECT_EQ(told, opened) << way;
            const n_pb_pblraw reader;
            EXPECT_EQ(reader.of_entries_as_listed(path, read.rows), 1);
            EXPECT_EQ(reader.damage(), opened) << "the entry actions";
            // The entry actions refuse a row whose name is not the entry's
            // whole name, and no other.
            for (const s_libentry& row : read.rows) {
                SCOPED_TRACE(row.s_objectname.toStdString());
                library_damage refused;
                EXPECT_EQ(reader.of_entries_as_listed(path, {row}, &refused), 1);
                EXPECT_EQ(refused.kind, row.s_objectname == c.refused ? damage_kind::name_not_ended
                                                                      : damage_kind::none);
            }
        }
    }
}

TEST(entry_record_damage, a_link_that_meets_another_kind_of_block_names_what_it_meets) {
    // A link of the node tree, or an entry's first block, that leads to a
    // block of another kind or into the middle of one: the damage names what
    // stands there, and every read that follows the link tells the same.
    // The library is appended to a program on the grid, so that it has a
    // trailer; its root node holds w_main.srw, n_long.sru (five blocks) and
    // n_cmt.sru. Reads of the node tree alone (the node list, FileMon's
    // owners) walk no chain.
    QTemporaryDir dir;
    namespace format = library_format;
    const auto n_long = QStringLiteral("n_long.sru");
    struct Case {
        const char* what;
        bool chain;  // the entry's first block, else the root's left link
        std::function<int64_t(const library_layout&)> target;
        damage_kind kind;
    };
    const Case cases[] = {
        {"a node link to the library header", false,
         [](const library_layout& l) { return l.library_start; }, damage_kind::header_met},
        {"a node link to the free-block bitmap", false,
         [](const library_layout& l) { return l.bitmap_blocks.at(0); }, damage_kind::bitmap_met},
        {"a node link to a data block", false,
         [](const library_layout& l) { return l.entries[1].blocks[2]; }, damage_kind::data_met},
        {"a node link into the middle of the root node block", false,
         [](const library_layout& l) { return l.root_node + 2 * format::block_size; },
         damage_kind::inside_node},
        {"a node link into the middle of a data block", false,
         [](const library_layout& l) { return l.entries[1].blocks[2] + 100; },
         damage_kind::inside_data},
        {"a node link to the trailer", false, [](const library_layout& l) { return l.trailer; },
         damage_kind::trailer_met},
        {"a first block at the free-block bitmap", true,
         [](const library_layout& l) { return l.bitmap_blocks.at(0); }, damage_kind::bitmap_met},
        {"a first block at the trailer", true, [](const library_layout& l) { return l.trailer; },
         damage_kind::trailer_met},
        {"a first block in the middle of the root node block", true,
         [](const library_layout& l) { return l.root_node + format::block_size; },
         damage_kind::inside_node},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer = three_entries(form, placements[1]);
            const library_layout sound = writer.layout();
            ASSERT_GT(sound.trailer, 0);
            const int64_t target = c.target(sound);
            if (c.chain)
                writer.set_entry_field(n_long, entry_field::first_block, target);
            else
                writer.set_node_link(0, node_link::left, static_cast<int32_t>(target));
            library_layout layout;
            const QString path = test::write_file(dir, "lib.exe", writer.build(&layout));
            const library_damage expected{
                c.kind, target, c.chain ? damage_walk::entry_chain : damage_walk::node_tree};

            every_read read;
            ASSERT_NO_FATAL_FAILURE(read_every_way(path, read));
            for (const auto& [way, told] : read.told)
                EXPECT_EQ(told, c.chain && walks_no_chain(way) ? library_damage{} : expected)
                    << way;
            if (c.chain) {
                const s_libentry* row = row_named(read.rows, n_long);
                ASSERT_NE(row, nullptr);
                QByteArray data;
                const unv_rawdata_reader reader;
                EXPECT_NE(reader.uf_get_entry_data(path, static_cast<uint32_t>(row->ul_offset),
                                                   row->l_size, data),
                          1);
                EXPECT_EQ(reader.damage(), expected) << "the entry's own read";
            }
        }
    }
}

TEST(entry_record_damage, a_trailer_that_names_another_block_names_what_stands_there) {
    // The trailer of a library appended to a program names its start: a
    // link a block or two off meets the free-block bitmap or the root node
    // block, which is what the damage names, not a library header.
    QTemporaryDir dir;
    struct Case {
        const char* what;
        library_form form;
        std::function<int64_t(const library_layout&)> start;
        const char* block;
    };
    const Case cases[] = {
        {"one block off", library_form::ansi,
         [](const library_layout& l) { return l.library_start + 512; }, "free-block bitmap"},
        {"two blocks off", library_form::ansi, [](const library_layout& l) { return l.root_node; },
         "node block"},
        {"three blocks off, Unicode", library_form::unicode,
         [](const library_layout& l) { return l.root_node; }, "node block"},
        {"into the root node block", library_form::ansi,
         [](const library_layout& l) { return l.root_node + 1024; }, "middle of a node block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = three_entries(c.form, placements[1]);
        const library_layout sound = writer.layout();
        const int64_t start = c.start(sound);
        QByteArray field(4, '\0');
        for (int i = 0; i < 4; ++i)
            field[i] = static_cast<char>((start >> (8 * i)) & 0xff);
        writer.patch(
            [](const library_layout& l) { return l.trailer + library_format::trailer_start_at; },
            field);
        const QString path = test::write_file(dir, "lib.exe", writer.build());
        unv_library library;
        EXPECT_EQ(library.uf_set_filename(path), -1);
        EXPECT_EQ(damage_message(library.damage()),
                  QStringLiteral("The library is damaged: the list may be incomplete (%1 at 0x%2 "
                                 "is linked as the library header)")
                      .arg(QString::fromLatin1(c.block),
                           QString::number(start, 16).toUpper().rightJustified(8, u'0')));
    }
}

}  // namespace tarnvik
