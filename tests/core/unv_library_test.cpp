#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "base/byte_order.h"
#include "base/file_access.h"
#include "base/heap_memory.h"
#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/unv_library.h"
#include "core/unv_node.h"
#include "core/unv_node_w.h"
#include "core/unv_pbtypes.h"
#include "damage_records.h"
#include "support/ask_clock.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/scoped_time_zone.h"
#include "support/sparse_files.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

library_writer small_library(library_form form) {
    library_writer writer(form);
    writer.add_entry({"w_main.srw", source_data(form, "forward\r\n"), "Main", 1330716950});
    return writer;
}

// Entries a to d in a tree R(a) with left A(b) (left B(c)) and right C(d).
library_writer tree_library(library_form form) {
    library_writer writer(form);
    for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
        writer.add_entry({QString::fromUtf8(name), source_data(form, "x"), "", 1330716950});
    writer.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
    return writer;
}

std::vector<QString> names(const std::vector<s_libentry>& rows) {
    std::vector<QString> result;
    for (const auto& row : rows)
        result.push_back(row.s_objectname);
    return result;
}

}  // namespace

TEST(unv_library, locates_the_library_and_its_form) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray file;
        int16_t result;
        int32_t offset;
        bool unicode;
    };
    const auto exe = [](library_form form) {
        return small_library(form).set_executable(pe_stub(2000)).build();
    };
    const Case cases[] = {
        {"ansi library", small_library(library_form::ansi).build(), 1, 0, false},
        {"unicode library", small_library(library_form::unicode).build(), 1, 0, true},
        {"appended ansi", exe(library_form::ansi), 1, 2000, false},
        {"appended unicode", exe(library_form::unicode), 1, 2000, true},
        {"trailer pointing past the end",
         small_library(library_form::ansi)
             .set_executable(pe_stub(2000))
             .patch_i32([](const library_layout& l) { return l.trailer + 4; }, 1 << 30)
             .build(),
         -1, 0, false},
        {"text file", QByteArray(2000, 'x'), -1, 0, false},
        {"empty file", QByteArray(), -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::write_file(dir, "lib.pbl", c.file);
        unv_library library;
        EXPECT_EQ(library.uf_set_filename(path), c.result);
        EXPECT_EQ(library.uf_get_filename(), path);
        EXPECT_EQ(library.file_is_valid(), c.result == 1);
        if (c.result == 1) {
            EXPECT_EQ(library.lib_offset(), c.offset);
            EXPECT_EQ(library.uf_isunicode(), c.unicode);
        }
    }
    unv_library library;
    EXPECT_EQ(library.uf_set_filename(QString()), -1);
    EXPECT_EQ(library.uf_set_filename(dir.filePath("missing.pbl")), -1);
    EXPECT_EQ(library.uf_set_filename(dir.path()), -1);  // a folder
    EXPECT_EQ(library.uf_load_library_xref(), -1);
    EXPECT_EQ(library.uf_load_library_xnod(), -1);
    std::vector<s_libentry> rows;
    EXPECT_EQ(library.uf_load_library_dump_fast(rows), -1);
    QByteArray info;
    EXPECT_EQ(library.uf_load_blocks_of_object_info(info), -1);
    EXPECT_EQ(library.uf_get_pblcomment(dir.path()), "");
}

TEST(unv_library, a_failed_location_clears_validity_and_keeps_the_form) {
    QTemporaryDir dir;
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(
                  test::write_file(dir, "u.pbl", small_library(library_form::unicode).build())),
              1);
    EXPECT_TRUE(library.uf_isunicode());
    EXPECT_EQ(library.uf_set_filename(test::write_file(dir, "short.pbl", QByteArray(100, 'x'))),
              -1);
    EXPECT_FALSE(library.file_is_valid());
    EXPECT_TRUE(library.uf_isunicode());
}

TEST(unv_library, the_node_parser_follows_the_form) {
    QTemporaryDir dir;
    unv_library library;
    EXPECT_EQ(library.node_parser(), nullptr);
    library.uf_set_filename(
        test::write_file(dir, "u.pbl", small_library(library_form::unicode).build()));
    EXPECT_EQ(library.uf_reset_node(), 1);
    const unv_node* first = library.node_parser();
    EXPECT_NE(dynamic_cast<const unv_node_w*>(first), nullptr);
    library.uf_set_filename(
        test::write_file(dir, "a.pbl", small_library(library_form::ansi).build()));
    library.uf_reset_node();
    ASSERT_NE(library.node_parser(), nullptr);
    EXPECT_EQ(dynamic_cast<const unv_node_w*>(library.node_parser()), nullptr);
}

TEST(unv_library, counts_its_instances) {
    // The object search holds a descendant that adds nothing; it counts too.
    struct search_library : unv_library {};
    const int32_t before = unv_library::instance_count();
    {
        unv_library first;
        {
            std::unique_ptr<unv_library> second = std::make_unique<search_library>();
            EXPECT_EQ(unv_library::instance_count(), before + 2);
        }
        EXPECT_EQ(unv_library::instance_count(), before + 1);
    }
    EXPECT_EQ(unv_library::instance_count(), before);
}

TEST(unv_library, walks_the_node_tree_in_pre_order_in_both_forms) {
    QTemporaryDir dir;
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        for (const bool appended : {false, true}) {
            SCOPED_TRACE(appended ? "appended" : "at the start");
            library_writer writer = tree_library(form);
            if (appended)
                writer.set_executable(pe_stub(1000));
            const QString path = test::write_file(dir, "tree.pbl", writer.build());
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> dump;
            ASSERT_EQ(library.uf_load_library_dump_fast(dump), 1);
            const std::vector<QString> order{"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"};
            EXPECT_EQ(names(dump), order);
            for (const auto& row : dump)
                EXPECT_EQ(row.s_filename, path);

            std::vector<s_libentry> directory;
            ASSERT_EQ(library.uf_librarydirectory(directory), 1);
            EXPECT_EQ(names(directory), order);
            for (const auto& row : directory)
                EXPECT_TRUE(row.s_filename.isEmpty());
        }
    }
}

TEST(unv_library, a_damaged_tree_gives_what_can_be_read_and_ends) {
    QTemporaryDir dir;
    // The damage expected, at the node block the writer put there (nodes[0]
    // is the root; see tree_library).
    using expected_damage = std::function<library_damage(const library_layout&)>;
    const auto at_node = [](damage_kind kind, std::size_t node) -> expected_damage {
        return [=](const library_layout& l) { return node_damage(kind, l.nodes[node].offset); };
    };
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        std::vector<QString> names;
        expected_damage expected;
    };
    const Case cases[] = {
        {"sound",
         [](library_writer&) {},
         {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"},
         [](const library_layout&) { return library_damage{}; }},
        // B's left link leads back to the root, read before.
        {"a left link back to the root",
         [](library_writer& w) { w.loop_node(2, node_link::left, 0); },
         {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"},
         at_node(damage_kind::loop, 2)},
        {"a node that links to itself on both sides",
         [](library_writer& w) {
             w.loop_node(3, node_link::left, 3).loop_node(3, node_link::right, 3);
         },
         {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"},
         at_node(damage_kind::loop, 3)},
        {"a left child that is not a node block",
         [](library_writer& w) { w.set_node_tag(1, "XXX*"); },
         {"n_r.sru", "n_c.sru"},
         at_node(damage_kind::bad_tag, 1)},
        {"a link past the end of the file",
         [](library_writer& w) { w.set_node_link(0, node_link::left, 1 << 30); },
         {"n_r.sru", "n_c.sru"},
         at_node(damage_kind::link_past_end, 0)},
        // The right link waits until the left subtree is read.
        // Links are unsigned: FF FF FE 00 is an offset near 4 GiB.
        {"a link of 2^31 and more lies past this file's end",
         [](library_writer& w) { w.set_node_link(0, node_link::right, -512); },
         {"n_r.sru", "n_a.sru", "n_b.sru"},
         at_node(damage_kind::link_past_end, 0)},
        {"a root that is not a node block",
         [](library_writer& w) { w.set_node_tag(0, "NOD "); },
         {},
         at_node(damage_kind::bad_tag, 0)},
        {"a file that ends inside the root node",
         [](library_writer& w) { w.truncate_to(2500); },
         {},
         at_node(damage_kind::unreadable_block, 0)},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            library_writer writer = tree_library(form);
            c.damage(writer);
            library_layout layout;
            const QString path = test::write_file(dir, "tree.pbl", writer.build(&layout));
            const library_damage expected = c.expected(layout);
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            EXPECT_EQ(library.damage(), library_damage{});
            std::vector<s_libentry> dump{s_libentry{}};
            EXPECT_EQ(library.uf_load_library_dump_fast(dump), 1);
            EXPECT_EQ(names(dump), c.names);
            EXPECT_EQ(library.damage(), expected);
            EXPECT_EQ(library.uf_load_library_xnod(), 1);
            EXPECT_EQ(library.xnod_blocks().size(), std::max<std::size_t>(c.names.size(), 0));
            EXPECT_EQ(library.damage(), expected);
        }
    }
}

TEST(unv_library, entry_records_that_end_before_their_count_are_noted_at_their_node) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        damage_kind kind;
        std::size_t node;  // the node that holds the entry (see tree_library)
    };
    const Case cases[] = {
        {"an entry without its tag", [](library_writer& w) { w.set_entry_tag("n_a.sru", "ENT?"); },
         damage_kind::entry_without_tag, 1},
        {"a negative name length",
         [](library_writer& w) { w.set_entry_field("n_b.sru", entry_field::name_length, -3); },
         damage_kind::bad_length, 2},
        {"a name running past the node",
         [](library_writer& w) { w.set_entry_field("n_c.sru", entry_field::name_length, 5000); },
         damage_kind::bad_length, 3},
        // The root's links and its first record overwritten with zeros: the
        // tree ends at the root, whose count of one has no record.
        {"a node overwritten behind its tag",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.nodes[0].offset + 4; },
                     QByteArray(12, '\0'));
             w.patch([](const library_layout& l) { return l.nodes[0].records[0]; },
                     QByteArray(64, '\0'));
         },
         damage_kind::entry_without_tag, 0},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            library_writer writer = tree_library(form);
            c.damage(writer);
            library_layout layout;
            const QString path = test::write_file(dir, "tree.pbl", writer.build(&layout));
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> dump;
            EXPECT_EQ(library.uf_load_library_dump_fast(dump), 1);
            const library_damage expected = node_damage(c.kind, layout.nodes[c.node].offset);
            EXPECT_EQ(library.damage(), expected);
            // The node listing and the cross-reference read the same records
            // of the same node, and tell the same.
            EXPECT_EQ(library.uf_load_library_xnod(), 1);
            EXPECT_EQ(library.damage(), expected);
            EXPECT_EQ(library.uf_load_library_xref(), 1);
            EXPECT_EQ(library.damage(), expected);
        }
    }
}

TEST(unv_library, a_node_that_counts_more_entries_than_it_holds_is_told_in_its_own_words) {
    QTemporaryDir dir;
    // Ten entries in one node block whose count states 32,767: the node
    // begins with its tag, and its eleventh record, which it counts, holds
    // none. Every entry it holds is listed.
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        library_writer writer(form);
        std::vector<QString> held;
        for (int i = 0; i < 10; ++i) {
            held.push_back(QStringLiteral("n_%1.sru").arg(i));
            writer.add_entry({held.back(), source_data(form, "x"), "", 1330716950});
        }
        writer.set_entries_per_node(10);
        const char count[] = {'\xFF', '\x7F'};  // 32,767, low byte first
        writer.patch(
            [](const library_layout& l) {
                return l.nodes[0].offset + library_format::node_entry_count_at;
            },
            QByteArray(count, 2));
        library_layout layout;
        const QString path = test::write_file(dir, "counted.pbl", writer.build(&layout));
        ASSERT_EQ(layout.nodes.size(), 1u);
        const QString words =
            QStringLiteral(
                "The library is damaged: the list may be incomplete (node block at "
                "0x%1 counts an entry that does not begin with its tag)")
                .arg(QString::number(layout.nodes[0].offset, 16).toUpper().rightJustified(8, u'0'));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<s_libentry> dump;
        EXPECT_EQ(library.uf_load_library_dump_fast(dump), 1);
        std::vector<QString> listed = names(dump);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, held);
        EXPECT_EQ(damage_message(library.damage()), words);
        // The node list and the cross-reference say the same.
        EXPECT_EQ(library.uf_load_library_xnod(), 1);
        EXPECT_EQ(damage_message(library.damage()), words);
        EXPECT_EQ(library.uf_load_library_xref(), 1);
        EXPECT_EQ(damage_message(library.damage()), words);
    }
}

TEST(unv_library, the_open_tells_a_chain_that_does_not_hold_its_entry_and_every_cut) {
    QTemporaryDir dir;
    // Three entries, their chains in the order added, the last one's last
    // block the file's last: n_small.sru (one block of 100 bytes),
    // n_cmt.sru (a comment and a short source) and w_long.srw (1,600 bytes,
    // blocks of 502, 502, 502 and 94).
    const auto make = [](library_form form) {
        library_writer writer(form);
        writer.add_entry({"n_small.sru", QByteArray(100, 's')});
        writer.add_entry({"n_cmt.sru", source_data(form, "x"), "Comment"});
        writer.add_entry({"w_long.srw", QByteArray(1600, 'l')});
        return writer;
    };
    using expected_damage = std::function<library_damage(const library_layout&)>;
    // Damage of block `block` of entry `entry`'s chain (in the order added).
    const auto in_chain = [](damage_kind kind, std::size_t entry, std::size_t block) {
        return expected_damage([=](const library_layout& l) {
            return chain_damage(kind, l.entries[entry].blocks[block]);
        });
    };
    const auto block_of = [](std::size_t entry, std::size_t block) {
        return [=](const library_layout& l) { return l.entries[entry].blocks[block]; };
    };
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        expected_damage expected;
    };
    const Case cases[] = {
        {"sound", [](library_writer&) {}, [](const library_layout&) { return library_damage{}; }},
        // Each block before a chain's last carries a full block: the bytes
        // of one that carries fewer would be missing from the entry.
        {"a first block of 0 bytes that links on",
         [&](library_writer& w) {
             w.patch([&](auto& l) { return block_of(2, 0)(l) + 8; }, QByteArray(2, '\0'));
         },
         in_chain(damage_kind::not_full, 2, 0)},
        {"a first block of 300 bytes that links on",
         [&](library_writer& w) {
             w.patch([&](auto& l) { return block_of(2, 0)(l) + 8; }, QByteArray("\x2C\x01", 2));
         },
         in_chain(damage_kind::not_full, 2, 0)},
        {"a negative count in a first block that links on",
         [&](library_writer& w) {
             w.patch([&](auto& l) { return block_of(2, 0)(l) + 8; }, QByteArray("\xFB\xFF", 2));
         },
         in_chain(damage_kind::bad_length, 2, 0)},
        // The chain of one block ends where the size says it goes on.
        {"a one-block entry that states more bytes than its chain holds",
         [](library_writer& w) { w.set_entry_field("n_small.sru", entry_field::size, 150); },
         in_chain(damage_kind::chain_short, 0, 0)},
        {"a one-block entry that states fewer bytes than its chain holds",
         [](library_writer& w) { w.set_entry_field("n_small.sru", entry_field::size, 60); },
         in_chain(damage_kind::chain_long, 0, 0)},
        // The size counts the comment: a comment past it cannot be in the chain.
        {"a comment length of 32,767",
         [](library_writer& w) {
             w.set_entry_field("n_cmt.sru", entry_field::comment_length, 32767);
         },
         [](const library_layout& l) {
             return node_damage(damage_kind::size_without_chain,
                                l.nodes[*l.entries[1].node].offset);
         }},
        // Cuts: the load reads the first block of a row, and the file's end.
        {"a cut inside a row's first block",
         [&](library_writer& w) { w.truncate_to(block_of(2, 0)(w.layout()) + 100); },
         in_chain(damage_kind::unreadable_block, 2, 0)},
        {"a cut behind a row's first block, whose link then leads past the end",
         [&](library_writer& w) { w.truncate_to(block_of(2, 1)(w.layout())); },
         in_chain(damage_kind::link_past_end, 2, 0)},
        {"the last byte cut", [](library_writer& w) { w.truncate_to(w.layout().file_size - 1); },
         in_chain(damage_kind::unreadable_block, 2, 3)},
        {"the last 700 bytes cut",
         [](library_writer& w) { w.truncate_to(w.layout().file_size - 700); },
         in_chain(damage_kind::unreadable_block, 2, 2)},
        // What is cut is the header, not a link of it.
        {"a cut inside the header", [](library_writer& w) { w.truncate_to(300); },
         [](const library_layout&) {
             return library_damage{damage_kind::unreadable_block, 0, damage_walk::location};
         }},
        {"a cut before the root node",
         [](library_writer& w) { w.truncate_to(w.layout().root_node); },
         [](const library_layout&) {
             return library_damage{damage_kind::unreadable_block, 0, damage_walk::location};
         }},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form == library_form::ansi ? "ansi: " : "unicode: ") + c.what);
            library_writer writer = make(form);
            c.damage(writer);
            library_layout layout;
            const QString path = test::write_file(dir, "chains.pbl", writer.build(&layout));
            ASSERT_EQ(layout.entries[2].blocks.size(), 4u);
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> rows;
            EXPECT_EQ(library.uf_load_library_dump_fast(rows), 1);
            EXPECT_EQ(library.damage(), c.expected(layout));
        }
    }
    // A library appended to an executable is found through the trailer at
    // the file's end: a cut anywhere behind the stub takes the trailer away,
    // and the file is told as holding no library, never listed as whole.
    for (const int64_t lost : {int64_t{1}, int64_t{700}, int64_t{2000}}) {
        SCOPED_TRACE(lost);
        library_writer writer = make(library_form::unicode);
        writer.set_executable(pe_stub(1000));
        library_layout layout;
        QByteArray file = writer.build(&layout);
        file.chop(lost);
        unv_library library;
        EXPECT_EQ(library.uf_set_filename(test::write_file(dir, "cut.exe", file)), -1);
        std::vector<s_libentry> rows;
        EXPECT_NE(library.uf_load_library_dump_fast(rows), 1);
        EXPECT_TRUE(rows.empty());
    }
}

TEST(unv_library, the_list_shows_no_comment_that_runs_past_its_entry) {
    // The size an entry states counts its comment: a comment length past it
    // would show the entry's data, or bytes of the chain behind it, as the
    // comment. The comment that fits is shown as ever.
    QTemporaryDir dir;
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        library_writer writer(form);
        writer.add_entry({"n_fits.sru", source_data(form, "x"), "Fits"});
        // 2,287 bytes of source claiming a comment of 32,767 characters.
        writer.add_entry({"n_long.sru", QByteArray(2287, 'l')});
        writer.set_entry_field("n_long.sru", entry_field::comment_length, 32767);
        // One byte that claims the same comment, its chain's block full of
        // another object's text.
        writer.add_entry({"n_one.sru", QByteArray(1, 'o')});
        writer.set_entry_field("n_one.sru", entry_field::comment_length, 32767);
        writer.patch([](const library_layout& l) { return l.entries[2].blocks[0] + 8; },
                     QByteArray("\xF6\x01", 2) + QByteArray(502, 'q'));
        const QString path = test::write_file(dir, "comments.pbl", writer.build());
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<s_libentry> rows;
        ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
        ASSERT_EQ(rows.size(), 3u);
        for (const s_libentry& row : rows) {
            SCOPED_TRACE(row.s_objectname.toStdString());
            EXPECT_EQ(row.s_comment,
                      row.s_objectname == "n_fits.sru" ? QStringLiteral("Fits") : QString());
        }
    }
}

TEST(unv_library, overlapping_node_blocks_are_read_no_more_than_the_file_holds) {
    QTemporaryDir dir;
    // Sixty free blocks behind the root turned into node blocks without
    // records that each link to the next one, 512 bytes on: every read
    // overlaps five others.
    library_writer writer = small_library(library_form::ansi);
    writer.set_free_blocks(60);
    library_layout layout;
    QByteArray file = writer.build(&layout);
    const auto put32 = [&](int64_t at, int64_t value) {
        for (int i = 0; i < 4; ++i)
            file[static_cast<qsizetype>(at + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put32(layout.root_node + 4, layout.free_blocks.front());
    for (std::size_t i = 0; i < layout.free_blocks.size(); ++i) {
        file.replace(static_cast<qsizetype>(layout.free_blocks[i]), 4, "NOD*");
        // No records: all 3,040 bytes behind the node's header are free.
        file[static_cast<qsizetype>(layout.free_blocks[i] + 16)] = static_cast<char>(3040 & 0xFF);
        file[static_cast<qsizetype>(layout.free_blocks[i] + 17)] = static_cast<char>(3040 >> 8);
        if (i + 1 < layout.free_blocks.size())
            put32(layout.free_blocks[i] + 4, layout.free_blocks[i + 1]);
    }
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "o.pbl", file)), 1);
    ASSERT_EQ(library.uf_load_library_xnod(), 1);
    EXPECT_LE(static_cast<int64_t>(library.xnod_blocks().size()), file.size() / 3072);
    EXPECT_GE(library.xnod_blocks().size(), 2u);
    std::vector<s_libentry> rows;
    EXPECT_EQ(library.uf_load_library_dump_fast(rows), 1);
    EXPECT_LE(static_cast<int64_t>(library.node_parser()->uf_node_count()), file.size() / 3072);
    EXPECT_EQ(names(rows), std::vector<QString>{"w_main.srw"});
    // The file has room for size / 3072 node blocks side by side: the root
    // and the free blocks before the last one read; that one's link to the
    // next is where the walk stops.
    const int64_t room = file.size() / 3072;
    ASSERT_LT(room, static_cast<int64_t>(layout.free_blocks.size()));
    EXPECT_EQ(library.damage(),
              node_damage(damage_kind::bound_reached,
                          layout.free_blocks[static_cast<std::size_t>(room - 2)]));
}

TEST(unv_library, a_walk_that_finds_no_library_leaves_everything_as_it_was) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "a.pbl", tree_library(library_form::ansi).build());
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    std::vector<s_libentry> dump;
    ASSERT_EQ(library.uf_librarydirectory(dump), 1);
    ASSERT_EQ(dump.size(), 4u);
    const unv_node* parser = library.node_parser();

    test::write_file(dir, "a.pbl", QByteArray(4096, 'x'));
    std::vector<s_libentry> target{s_libentry{}};
    target[0].s_objectname = "kept";
    EXPECT_EQ(library.uf_load_library_dump_fast(target), -1);
    EXPECT_EQ(library.uf_librarydirectory(target), -1);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].s_objectname, "kept");
    EXPECT_EQ(library.node_parser(), parser);
}

TEST(unv_library, a_library_without_entries_empties_the_target) {
    QTemporaryDir dir;
    const QString path = test::write_file(dir, "e.pbl", library_writer(library_form::ansi).build());
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    std::vector<s_libentry> target{s_libentry{}};
    EXPECT_EQ(library.uf_load_library_dump_fast(target), 1);
    EXPECT_TRUE(target.empty());
}

TEST(unv_library, lists_node_blocks_with_their_header_and_names) {
    QTemporaryDir dir;
    const QString long_name = QString(60, 'x') + ".sru";  // longer than 43 characters
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        library_writer writer = tree_library(form);
        writer.add_entry({long_name, source_data(form, "x")});
        writer.add_entry({"a_first.sru", source_data(form, "x")});
        writer.set_node_plan({{{0, 4, 5}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
        writer.set_executable(pe_stub(1024));
        library_layout layout;
        const QString path = test::write_file(dir, "n.pbl", writer.build(&layout));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xnod(), 1);
        const auto& rows = library.xnod_blocks();
        ASSERT_EQ(rows.size(), 4u);
        // Pre-order: R, A, B, C.
        const std::size_t order[] = {0, 1, 2, 3};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const written_node& node = layout.nodes[order[i]];
            EXPECT_EQ(rows[i].l_nodeoffset, node.offset);
            EXPECT_EQ(rows[i].c_blocktype, "NOD*");
            EXPECT_EQ(rows[i].l_offset_left, node.left);
            EXPECT_EQ(rows[i].l_offset_parent, node.parent);
            EXPECT_EQ(rows[i].l_offset_right, node.right);
            EXPECT_EQ(rows[i].i_ent_count, static_cast<int16_t>(node.entries.size()));
        }
        EXPECT_EQ(rows[0].l_nodeoffset, 1024 + (form == library_form::unicode ? 1536 : 1024));
        EXPECT_EQ(rows[0].s_first_object, "a_first.sru");
        EXPECT_EQ(rows[0].s_last_object, long_name);  // whole, not cut at 43 characters
        EXPECT_EQ(rows[1].s_first_object, "n_a.sru");
        EXPECT_EQ(rows[1].s_last_object, "n_a.sru");

        std::vector<s_xnod_block> copy;
        EXPECT_EQ(library.uf_get_xnod_data(&copy), 1);
        EXPECT_EQ(copy.size(), 4u);
        EXPECT_EQ(library.uf_get_xnod_data(nullptr), 1);
    }
}

TEST(unv_library, a_failed_node_listing_is_empty) {
    QTemporaryDir dir;
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(
                  test::write_file(dir, "a.pbl", tree_library(library_form::ansi).build())),
              1);
    ASSERT_EQ(library.uf_load_library_xnod(), 1);
    ASSERT_FALSE(library.xnod_blocks().empty());
    library.uf_set_filename(QString());
    EXPECT_EQ(library.uf_load_library_xnod(), -1);
    EXPECT_TRUE(library.xnod_blocks().empty());
    std::vector<s_xnod_block> list{s_xnod_block{}};
    library.uf_get_xnod_data(&list);
    EXPECT_TRUE(list.empty());
}

TEST(unv_library, reads_the_object_info_chain_named_by_the_header) {
    QTemporaryDir dir;
    const QByteArray records = checkout_records(
        {{"a.pbl", "w_main", "anna", 'o'}, {"a.pbl", QString(1200, 'n'), "bob", 'r'}});
    ASSERT_GT(records.size(), 2 * 502);  // three blocks
    // Sets the link of the chain's block `block` to `target`'s offset, or to
    // the raw value when target is below 0.
    const auto relink = [](int block, int target, int32_t raw = 0) {
        return [=](QByteArray& file, const library_layout& l) {
            const auto at = static_cast<qsizetype>(l.object_info_blocks[block] + 4);
            const auto value =
                target >= 0 ? static_cast<int32_t>(l.object_info_blocks[target]) : raw;
            for (int i = 0; i < 4; ++i)
                file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        };
    };
    struct Case {
        const char* what;
        library_form form;
        bool chain;
        std::function<void(QByteArray&, const library_layout&)> damage;
        int16_t result;
        qsizetype appended;
        damage_kind kind = damage_kind::none;
        int block = 0;  // the chain's block that holds the damage
    };
    const auto none = [](QByteArray&, const library_layout&) {};
    const Case cases[] = {
        {"ansi", library_form::ansi, true, none, 1, records.size()},
        {"unicode", library_form::unicode, true, none, 1, records.size()},
        {"no chain", library_form::ansi, false, none, -1, 0},
        {"no chain, unicode", library_form::unicode, false, none, -1, 0},
        {"the second block links back to the first", library_form::ansi, true, relink(1, 0), -2,
         2 * 502, damage_kind::loop, 1},
        {"a link past the end", library_form::unicode, true, relink(0, -1, 1 << 30), -3, 502,
         damage_kind::link_past_end, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(c.form);
        if (c.chain)
            writer.set_object_info(records);
        library_layout layout;
        QByteArray file = writer.build(&layout);
        c.damage(file, layout);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "i.pbl", file)), 1);
        QByteArray data("kept");
        EXPECT_EQ(library.uf_load_blocks_of_object_info(data), c.result);
        EXPECT_TRUE(data.startsWith("kept"));
        EXPECT_EQ(data.size(), 4 + c.appended);
        if (c.result == 1) {
            EXPECT_EQ(data.mid(4), records);
        }
        const library_damage expected =
            c.kind == damage_kind::none ? library_damage{}
                                        : library_damage{c.kind, layout.object_info_blocks[c.block],
                                                         damage_walk::object_info};
        EXPECT_EQ(library.damage(), expected);
    }
}

// The object-info chain is read as an entry's chain is, against the payload
// length the header states: every damage of it fails the read and is noted
// once, at the block that holds it, also one the walk goes on past.
TEST(unv_library, every_damage_of_the_object_info_chain_fails_its_read) {
    QTemporaryDir dir;
    std::vector<checkout_record> list;
    for (int i = 0; i < 30; ++i)
        list.push_back({QStringLiteral("c:\\libs\\lib_%1.pbl").arg(i + 10),
                        QStringLiteral("w_%1.srw").arg(i + 10),
                        QStringLiteral("user%1").arg(i + 10), 'o'});
    const QByteArray records = checkout_records(list);
    // Three blocks, the last with room for 202 bytes more.
    ASSERT_GT(records.size(), 2 * 502);
    ASSERT_LE(records.size(), 3 * 502 - 202);
    const auto put16 = [](QByteArray& file, int64_t at, int16_t value) {
        store_le16(file.data() + at, static_cast<uint16_t>(value));
    };
    const auto put32 = [](QByteArray& file, int64_t at, uint32_t value) {
        store_le32(file.data() + at, value);
    };
    // The used length of the chain's block `block`.
    const auto used = [&](int block, int16_t length) {
        return [=](QByteArray& file, const library_layout& l) {
            put16(file, l.object_info_blocks[block] + 8, length);
        };
    };
    // The link of block `block` to block `target`, or to `raw` for a target below 0.
    const auto relink = [&](int block, int target, uint32_t raw = 0) {
        return [=](QByteArray& file, const library_layout& l) {
            put32(file, l.object_info_blocks[block] + 4,
                  target >= 0 ? static_cast<uint32_t>(l.object_info_blocks[target]) : raw);
        };
    };
    // The length the header states, `by` bytes off the payload's.
    const auto stated = [&](library_form form, int by) {
        return [=](QByteArray& file, const library_layout&) {
            put32(file, form == library_form::unicode ? 562 : 288,
                  static_cast<uint32_t>(records.size() + by));
        };
    };
    // The records laid again over the same blocks, 300 bytes in the first,
    // so that no record is garbled and the first block alone is at fault.
    const auto first_not_full = [&](QByteArray& file, const library_layout& l) {
        const qsizetype lengths[] = {300, 502, records.size() - 802};
        qsizetype from = 0;
        for (int b = 0; b < 3; ++b) {
            put16(file, l.object_info_blocks[b] + 8, static_cast<int16_t>(lengths[b]));
            file.replace(l.object_info_blocks[b] + 10, lengths[b], records.mid(from, lengths[b]));
            from += lengths[b];
        }
    };
    using enum damage_kind;
    struct Case {
        const char* what;
        library_form form;
        std::function<void(QByteArray&, const library_layout&)> damage;
        int16_t result;
        damage_kind kind;
        int block;  // the chain's block that holds the damage
    };
    const Case cases[] = {
        {"sound", library_form::ansi, [](QByteArray&, const library_layout&) {}, 1, none, 0},
        {"a middle block states -1 bytes", library_form::ansi, used(1, -1), -2, bad_length, 1},
        {"a middle block states 0 bytes", library_form::ansi, used(1, 0), -2, not_full, 1},
        {"a middle block states 300 bytes", library_form::ansi, used(1, 300), -2, not_full, 1},
        {"a middle block states 503 bytes", library_form::unicode, used(1, 503), -2, bad_length, 1},
        {"a middle block has lost its tag", library_form::ansi,
         [](QByteArray& file, const library_layout& l) {
             file.replace(l.object_info_blocks[1], 4, "XXXX");
         },
         -2, bad_tag, 1},
        {"the first block links on not full", library_form::ansi, first_not_full, -2, not_full, 0},
        {"the header states a byte more", library_form::ansi, stated(library_form::ansi, 1), -2,
         chain_short, 2},
        {"the header states a byte less", library_form::unicode, stated(library_form::unicode, -1),
         -2, chain_long, 2},
        {"a loop", library_form::ansi, relink(1, 0), -2, loop, 1},
        {"a link past the end", library_form::ansi, relink(1, -1, 1U << 30), -3, link_past_end, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(c.form);
        writer.set_object_info(records);
        library_layout layout;
        QByteArray file = writer.build(&layout);
        ASSERT_EQ(layout.object_info_blocks.size(), 3u);
        c.damage(file, layout);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "i.pbl", file)), 1);
        QByteArray data;
        EXPECT_EQ(library.uf_load_blocks_of_object_info(data), c.result);
        if (c.result == 1) {
            EXPECT_EQ(data, records);
        }
        const library_damage expected =
            c.kind == none ? library_damage{}
                           : library_damage{c.kind, layout.object_info_blocks[c.block],
                                            damage_walk::object_info};
        EXPECT_EQ(library.damage(), expected);
    }
}

// A header cut short is itself the damage: it cannot be read whole.
TEST(unv_library, the_object_info_header_must_be_read_whole) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        library_form form;
        qsizetype size;
    };
    const Case cases[] = {
        {"300 bytes, ansi", library_form::ansi, 300},
        {"300 bytes, unicode", library_form::unicode, 300},
        {"800 bytes, unicode", library_form::unicode, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray whole =
            small_library(c.form).set_object_info(checkout_records({{"a", "b", "c", 'o'}})).build();
        unv_library library;
        // Located as the whole library, then cut short.
        const QString path = test::write_file(dir, "i.pbl", whole);
        ASSERT_EQ(library.uf_set_filename(path), 1);
        test::write_file(dir, "i.pbl", whole.left(c.size));
        QByteArray data;
        EXPECT_EQ(library.uf_load_blocks_of_object_info(data), -1);
        EXPECT_TRUE(data.isEmpty());
        EXPECT_EQ(library.damage(),
                  (library_damage{damage_kind::unreadable_block, 0, damage_walk::location}));
    }
}

// The header that names the object-info chain is the library's own, where
// the library starts: behind the program in an executable or DLL (also off
// the 512-byte grid), at the file's start in a PBL. A link of it to a block
// past the end is the header's fault, told at the header.
TEST(unv_library, the_object_info_chain_is_named_by_the_header_where_the_library_starts) {
    QTemporaryDir dir;
    const QByteArray records = checkout_records(
        {{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'}, {"app.pbl", "n_util.sru", "bo", 'r'}});
    using enum damage_kind;
    // A field of the header, from the library's start: the chain's first
    // block (ANSI 284, Unicode 558) or its length (288, 562).
    const auto header_u32 = [](library_form form, bool length, uint32_t value) {
        return [=](QByteArray& file, const library_layout& l) {
            const int64_t field = (form == library_form::unicode ? 558 : 284) + (length ? 4 : 0);
            store_le32(file.data() + l.library_start + field, value);
        };
    };
    struct Case {
        const char* what;
        library_form form;
        qsizetype stub;  // the executable's bytes before the library; 0 for a PBL
        bool chain;
        std::function<void(QByteArray&, const library_layout&)> damage;
        int16_t result;
        damage_kind kind = none;  // at the header
        damage_walk walk = damage_walk::none;
    };
    const auto sound = [](QByteArray&, const library_layout&) {};
    const Case cases[] = {
        {"a PBL", library_form::ansi, 0, true, sound, 1},
        {"appended to an executable", library_form::ansi, 1024, true, sound, 1},
        {"appended off the grid, Unicode", library_form::unicode, 1300, true, sound, 1},
        {"appended, without object info", library_form::ansi, 1024, false, sound, -1},
        {"appended, a length for no chain", library_form::unicode, 1300, false,
         header_u32(library_form::unicode, true, 100), -1, bad_length, damage_walk::location},
        {"a PBL, the link past the end", library_form::ansi, 0, true,
         header_u32(library_form::ansi, false, 1U << 30), -3, link_past_end,
         damage_walk::object_info_link},
        {"appended, the link past the end", library_form::unicode, 1300, true,
         header_u32(library_form::unicode, false, 1U << 30), -3, link_past_end,
         damage_walk::object_info_link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(c.form);
        if (c.chain)
            writer.set_object_info(records);
        if (c.stub > 0)
            writer.set_executable(pe_stub(c.stub));
        library_layout layout;
        QByteArray file = writer.build(&layout);
        ASSERT_EQ(layout.library_start, c.stub);
        c.damage(file, layout);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "app.dll", file)), 1);
        QByteArray data;
        EXPECT_EQ(library.uf_load_blocks_of_object_info(data), c.result);
        if (c.result == 1) {
            EXPECT_EQ(data, records);
        }
        const library_damage expected =
            c.kind == none ? library_damage{} : library_damage{c.kind, c.stub, c.walk};
        EXPECT_EQ(library.damage(), expected);
    }
}

// The header's link to the object-info chain may lead to a block of another
// kind: the library header itself (behind a program: in a PBL the header
// lies at 0, and a link of 0 names no chain), or the root node block. The
// block there is named by what it is, wherever the library starts.
TEST(unv_library, a_header_link_to_a_block_of_another_kind_names_that_block) {
    QTemporaryDir dir;
    const QByteArray records = checkout_records({{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'}});
    struct Case {
        const char* what;
        library_form form;
        qsizetype stub;  // the executable's bytes before the library; 0 for a PBL
        bool to_root;    // the link leads to the root node block, else to the header
    };
    const Case cases[] = {
        {"a PBL, the link to its root node", library_form::ansi, 0, true},
        {"a PBL, Unicode, the link to its root node", library_form::unicode, 0, true},
        {"appended, the link to its header", library_form::ansi, 1024, false},
        {"appended off the grid, the link to its header", library_form::unicode, 1300, false},
        {"appended off the grid, the link to its root node", library_form::ansi, 1300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(c.form);
        writer.set_object_info(records);
        if (c.stub > 0)
            writer.set_executable(pe_stub(c.stub));
        library_layout layout;
        QByteArray file = writer.build(&layout);
        ASSERT_EQ(layout.library_start, c.stub);
        const int64_t target = c.to_root ? layout.root_node : layout.library_start;
        // The chain's first block: ANSI at 284 from the library's start,
        // Unicode at 558.
        store_le32(
            file.data() + layout.library_start + (c.form == library_form::unicode ? 558 : 284),
            static_cast<uint32_t>(target));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "app.dll", file)), 1);
        QByteArray data;
        EXPECT_NE(library.uf_load_blocks_of_object_info(data), 1);
        EXPECT_EQ(library.damage(),
                  (library_damage{c.to_root ? damage_kind::node_met : damage_kind::header_met,
                                  target, damage_walk::object_info}));
        EXPECT_EQ(
            damage_message(library.damage()),
            QStringLiteral("The library is damaged: the list may be incomplete "
                           "(%2 at 0x%1 is linked as an object-info block)")
                .arg(QString::number(target, 16).toUpper().rightJustified(8, u'0'),
                     c.to_root ? QStringLiteral("node block") : QStringLiteral("library header")));
    }
}

// The header that names the object-info chain is read where the library was
// located: a file rewritten since then, where no header begins there any
// more, names no chain, and its missing tag is the damage told, though the
// bytes where the header kept its fields still name one.
TEST(unv_library, the_object_info_header_must_still_begin_with_its_tag) {
    QTemporaryDir dir;
    const QByteArray records = checkout_records({{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'}});
    struct Case {
        const char* what;
        library_form form;
        qsizetype stub;  // the executable's bytes before the library; 0 for a PBL
    };
    const Case cases[] = {
        {"a PBL", library_form::ansi, 0},
        {"a PBL, Unicode", library_form::unicode, 0},
        {"appended off the grid", library_form::unicode, 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(c.form);
        writer.set_object_info(records);
        if (c.stub > 0)
            writer.set_executable(pe_stub(c.stub));
        library_layout layout;
        QByteArray file = writer.build(&layout);
        const QString path = test::write_file(dir, "app.dll", file);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        // Read whole before the file changes.
        QByteArray data;
        ASSERT_EQ(library.uf_load_blocks_of_object_info(data), 1);
        ASSERT_EQ(data, records);
        file.replace(layout.library_start, 4, "XXX*");
        test::write_file(dir, "app.dll", file);
        data.clear();
        EXPECT_EQ(library.uf_load_blocks_of_object_info(data), -1);
        EXPECT_TRUE(data.isEmpty());
        EXPECT_EQ(library.damage(), (library_damage{damage_kind::bad_tag, layout.library_start,
                                                    damage_walk::location}));
    }
}

TEST(unv_library, reads_the_header_comment_in_either_form) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray file;
        QString comment;
    };
    const auto with_comment = [](library_form form, const QString& comment) {
        return small_library(form).set_library_comment(comment);
    };
    const QString full(256, 'c');
    const Case cases[] = {
        {"ansi", with_comment(library_form::ansi, "Sample library").build(), "Sample library"},
        {"unicode", with_comment(library_form::unicode, QStringLiteral("Bibliothèque")).build(),
         QStringLiteral("Bibliothèque")},
        {"empty", with_comment(library_form::ansi, "").build(), ""},
        {"a full field stops at its end", with_comment(library_form::unicode, full).build(), full},
        {"appended to an executable",
         with_comment(library_form::ansi, "Inside").set_executable(pe_stub(1500)).build(),
         "Inside"},
        {"not a library", QByteArray(2048, 'x'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::write_file(dir, "c.pbl", c.file);
        EXPECT_EQ(unv_library().uf_get_pblcomment(path), c.comment);
    }
    EXPECT_EQ(unv_library().uf_get_pblcomment(dir.filePath("missing.pbl")), "");
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

int32_t block_number(int64_t offset) {
    return static_cast<int32_t>(offset / 512 + 1);
}

}  // namespace

TEST(unv_library, cross_references_every_whole_block) {
    QTemporaryDir dir;
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        library_writer writer = tree_library(form);
        // A chain of about 9 MiB: it crosses the pieces in which the walk
        // reads the file, and the last piece is a partial one.
        writer.add_entry({"d_big.srd", QByteArray(18000 * 502, 'd')});
        writer.set_node_plan({{{0, 4}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
        writer.set_trailing_bytes(QByteArray(100, 't'));  // no record for a partial block
        library_layout layout;
        const QString path = test::write_file(dir, "x.pbl", writer.build(&layout));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xref(), 1);
        const auto& blocks = library.xref_blocks();
        ASSERT_EQ(static_cast<int64_t>(blocks.size()), layout.file_size / 512);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            ASSERT_EQ(blocks[i].l_blockid, static_cast<int32_t>(i + 1));

        const bool unicode = form == library_form::unicode;
        const auto& owners = library.xref_libentries();
        ASSERT_GE(owners.size(), 3u);
        EXPECT_EQ(owners[0].s_objectname, "HDR*");
        EXPECT_EQ(owners[0].l_first_block, 1);
        EXPECT_EQ(owners[1].s_objectname, "FRE*");
        EXPECT_EQ(owners[1].l_first_block, unicode ? 3 : 2);
        EXPECT_EQ(owners[2].s_objectname, "NOD*");
        for (std::size_t i = 0; i < owners.size(); ++i)
            EXPECT_EQ(owners[i].i_objectid, static_cast<int32_t>(i + 1));

        EXPECT_EQ(blocks[0].c_blocktype, "HDR*");
        EXPECT_EQ(blocks[0].i_object_idx, 1);
        if (unicode) {
            // The header's second block carries no tag and no owner.
            EXPECT_EQ(blocks[1].c_blocktype, "");
            EXPECT_EQ(blocks[1].i_object_idx, 0);
            EXPECT_EQ(blocks[1].i_seq, 0);
        }
        // The root node and its five continuation blocks.
        const int32_t root = block_number(layout.root_node);
        EXPECT_EQ(blocks[root - 1].c_blocktype, "NOD*");
        EXPECT_EQ(blocks[root - 1].i_object_idx, 3);
        EXPECT_EQ(blocks[root - 1].l_next_block, block_number(layout.nodes[0].left));
        EXPECT_EQ(blocks[root - 1].l_next_block2, block_number(layout.nodes[0].right));
        EXPECT_EQ(blocks[root - 1].l_parent_block, 0);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(blocks[root - 1 + k].i_seq, k + 1);
        for (int k = 1; k < 6; ++k) {
            EXPECT_EQ(blocks[root - 1 + k].c_blocktype, "");
            EXPECT_EQ(blocks[root - 1 + k].i_object_idx, 0);
        }
        const int32_t left = block_number(layout.nodes[1].offset);
        EXPECT_EQ(blocks[left - 1].l_parent_block, root);

        // A data chain links block to block; its last link is 0.
        const auto& chain = layout.entries[4].blocks;
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const auto& b = blocks[block_number(chain[k]) - 1];
            EXPECT_EQ(b.c_blocktype, "DAT*");
            EXPECT_EQ(b.l_next_block, block_number(chain[k + 1]));
        }
        EXPECT_EQ(blocks[block_number(chain.back()) - 1].l_next_block, 0);

        // One owner per entry after the tag owners, named with its extension.
        std::vector<QString> entry_owners;
        for (std::size_t i = 3; i < owners.size(); ++i)
            entry_owners.push_back(owners[i].s_objectname);
        EXPECT_EQ(entry_owners.size(), 5u);
        const auto big = std::find(entry_owners.begin(), entry_owners.end(), "d_big.srd");
        ASSERT_NE(big, entry_owners.end());
        // Every block of the long chain, on either side of a piece, has its owner.
        const auto big_owner = static_cast<int32_t>(big - entry_owners.begin()) + 4;
        const auto unowned = std::count_if(chain.begin(), chain.end(), [&](int64_t offset) {
            return blocks[block_number(offset) - 1].i_object_idx != big_owner;
        });
        EXPECT_EQ(unowned, 0);

        std::vector<s_xref_block> block_list;
        std::vector<s_xref_libentry> owner_list;
        EXPECT_EQ(library.uf_get_xref_data(nullptr, &owner_list), 1);
        EXPECT_TRUE(block_list.empty());
        EXPECT_EQ(owner_list.size(), owners.size());
        EXPECT_EQ(library.uf_get_xref_data(&block_list, nullptr), 1);
        EXPECT_EQ(block_list.size(), blocks.size());
    }
}

TEST(unv_library, a_node_buffer_ends_one_block_past_its_node) {
    QTemporaryDir dir;
    // Free blocks behind the root node carry no tag: the sequence counts on
    // through them, but the root's buffer takes only its own six blocks and
    // the one block after them.
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        library_writer writer = small_library(form);
        writer.set_free_blocks(20);
        library_layout layout;
        const QString path = test::write_file(dir, "f.pbl", writer.build(&layout));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xref(), 1);
        const int32_t root = block_number(layout.root_node);
        EXPECT_EQ(library.xref_blocks()[root - 1 + 25].i_seq, 26);
        ASSERT_NE(library.node_parser(), nullptr);
        EXPECT_EQ(library.node_parser()->uf_node(1).size(), 7 * 512);
        EXPECT_EQ(library.xref_libentries().back().s_objectname, "w_main.srw");
    }
}

TEST(unv_library, cross_references_an_executable_from_its_first_byte) {
    QTemporaryDir dir;
    library_layout layout;
    const QString path = test::write_file(
        dir, "x.exe",
        small_library(library_form::ansi).set_executable(pe_stub(2048)).build(&layout));
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    const auto& blocks = library.xref_blocks();
    ASSERT_EQ(static_cast<int64_t>(blocks.size()), layout.file_size / 512);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(blocks[k].c_blocktype, "");
    EXPECT_EQ(blocks[4].c_blocktype, "HDR*");
    const auto& trailer = blocks.back();
    EXPECT_EQ(trailer.c_blocktype, "TRL*");
    EXPECT_EQ(trailer.l_next_block2, 5);
    const auto& owners = library.xref_libentries();
    EXPECT_EQ(owners[static_cast<std::size_t>(trailer.i_object_idx) - 1].s_objectname, "TRL*");
}

TEST(unv_library, cross_reference_links_and_owner_lookup) {
    QTemporaryDir dir;
    // A left link of FF FF FF FF names no byte of the file and stays -1; a
    // right link becomes a block.
    library_writer writer = tree_library(library_form::ansi);
    writer.set_node_link(0, node_link::left, -1);
    library_layout layout;
    const QString path = test::write_file(dir, "x.pbl", writer.build(&layout));
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    const auto& root = library.xref_blocks()[block_number(layout.root_node) - 1];
    EXPECT_EQ(root.l_next_block, -1);
    EXPECT_EQ(root.l_next_block2, block_number(layout.nodes[0].right));

    // A tag met again keeps its owner and that owner's first block.
    const auto owners_before = library.xref_libentries().size();
    EXPECT_EQ(library.uf_add_xref_object("FRE*", 999), 2);
    EXPECT_EQ(library.xref_libentries()[1].l_first_block, 2);
    EXPECT_EQ(library.uf_add_xref_object("XYZ*", 7), static_cast<int32_t>(owners_before + 1));
    EXPECT_EQ(library.xref_libentries().back().l_first_block, 7);
}

TEST(unv_library, cross_reference_links_name_blocks_or_keep_a_negative_value) {
    QTemporaryDir dir;
    // A link above 0 names the block that holds the offset, also past the
    // file's end; one that is negative as signed and lies past the end of
    // this small file is no offset and keeps the value the node holds.
    struct Case {
        node_link which;
        uint32_t link;
        int32_t block;
    };
    const Case cases[] = {
        {node_link::left, 0x80000200u, -2'147'483'136},
        {node_link::right, 0xFFFFFFFFu, -1},
        {node_link::left, 0xFFFFFE00u, -512},
        {node_link::parent, 0xFFFFFE00u, -512},
        {node_link::right, 0x7FFFFE00u, 4'194'304},  // past the end, above 0
        {node_link::left, 1024u, 3},
        {node_link::left, 0u, 0},  // no link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        library_writer writer = tree_library(library_form::ansi);
        writer.set_node_link(0, c.which, static_cast<int32_t>(c.link));
        library_layout layout;
        const QString path = test::write_file(dir, "x.pbl", writer.build(&layout));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xref(), 1);
        const auto& root = library.xref_blocks()[block_number(layout.root_node) - 1];
        EXPECT_EQ(c.which == node_link::left    ? root.l_next_block
                  : c.which == node_link::right ? root.l_next_block2
                                                : root.l_parent_block,
                  c.block);
    }
}

TEST(unv_library, cross_reference_notes_damaged_entry_chains) {
    QTemporaryDir dir;
    // The owners' chains are walked for the stamping: a loop or a link past
    // the file's last whole block is the library's damage, at the block that
    // holds the link; the blocks before it keep their owner.
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        damage_kind kind;
        int holder;  // the chain's block (0-based) that holds the bad link
    };
    const Case cases[] = {
        {"loop", [](library_writer& w) { w.loop_chain("d_long.srd", 2, 0); }, damage_kind::loop, 2},
        {"past the end", [](library_writer& w) { w.set_chain_link("d_long.srd", 1, 0x7FFFFE00); },
         damage_kind::link_past_end, 1},
        {"sound", [](library_writer&) {}, damage_kind::none, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(library_form::ansi);
        writer.add_entry({"d_long.srd", QByteArray(4 * 502, 'd')});
        c.damage(writer);
        library_layout layout;
        const QString path = test::write_file(dir, "x.pbl", writer.build(&layout));
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xref(), 1);
        const auto& chain = layout.entries.back().blocks;
        if (c.kind == damage_kind::none) {
            EXPECT_TRUE(library.damage().sound());
            continue;
        }
        EXPECT_EQ(library.damage(),
                  chain_damage(c.kind, chain[static_cast<std::size_t>(c.holder)]));
        const auto& owners = library.xref_libentries();
        const auto& first = library.xref_blocks()[block_number(chain[0]) - 1];
        ASSERT_GE(first.i_object_idx, 1);
        EXPECT_EQ(owners[static_cast<std::size_t>(first.i_object_idx) - 1].s_objectname,
                  "d_long.srd");
    }
}

TEST(unv_library, the_cross_reference_tells_chains_that_meet_and_nodes_the_file_ends_in) {
    QTemporaryDir dir;
    // The damage expected, from where the writer put the blocks.
    using expected_damage = std::function<library_damage(const library_layout&)>;
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        expected_damage expected;
        // FileMon's owners read walks no entry's chain: it tells what the
        // blocks' scan, the node tree and the file's cut last block meet.
        bool told_by_owners = true;
    };
    // n_c.sru's node laid behind everything else, so that a cut of the file
    // ends inside it and nowhere else (see tree_library: node 3).
    const auto last_node = [](library_writer& w) { w.set_node_at(3, w.layout().file_size); };
    const auto at_last_node = [](const library_layout& l) {
        return node_damage(damage_kind::unreadable_block, l.nodes[3].offset);
    };
    // Damage at block `block` of n_long.sru's chain.
    const auto in_long = [](damage_kind kind, std::size_t block) {
        return expected_damage([=](const library_layout& l) {
            return chain_damage(kind, l.entries[4].blocks[block]);
        });
    };
    const Case cases[] = {
        {"sound", last_node, [](const library_layout&) { return library_damage{}; }},
        // n_b.sru's first block links into the middle of n_long.sru's chain:
        // its second block is named by both chains, whichever is walked first.
        {"a chain that runs into another entry's",
         [](library_writer& w) {
             const int64_t into = w.layout().entries[4].blocks[1];
             w.set_chain_link("n_b.sru", 0, static_cast<int32_t>(into));
             // A full first block and a size past it, so that nothing but
             // the way into n_long.sru's chain is at fault.
             w.patch([](const library_layout& l) { return l.entries[2].blocks[0] + 8; },
                     QByteArray("\xF6\x01", 2));
             w.set_entry_field("n_b.sru", entry_field::size, 4000);
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::shared_block, l.entries[4].blocks[1]);
         },
         false},
        {"two entries that name one first block",
         [](library_writer& w) {
             w.set_entry_field("n_a.sru", entry_field::first_block,
                               w.layout().entries[4].blocks[0]);
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::shared_block, l.entries[4].blocks[0]);
         },
         false},
        // The cut leaves the node's "NOD*" block whole, and then part of it.
        {"a cut behind the first block of a node",
         [&](library_writer& w) {
             last_node(w);
             w.truncate_to(w.layout().nodes[3].offset + 1000);
         },
         at_last_node},
        {"a cut inside the first block of a node",
         [&](library_writer& w) {
             last_node(w);
             w.truncate_to(w.layout().nodes[3].offset + 100);
         },
         at_last_node},
        // What the entry actions refuse in a chain, told in their words:
        // n_long.sru's four blocks each carry a full 502 bytes.
        {"a middle block of 0 bytes",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[4].blocks[1] + 8; },
                     QByteArray(2, '\0'));
         },
         in_long(damage_kind::not_full, 1), false},
        {"a middle block of -1 bytes",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[4].blocks[1] + 8; },
                     QByteArray("\xFF\xFF", 2));
         },
         in_long(damage_kind::bad_length, 1), false},
        {"a middle block of 300 bytes",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[4].blocks[1] + 8; },
                     QByteArray("\x2C\x01", 2));
         },
         in_long(damage_kind::not_full, 1), false},
        // 1,004 bytes after two blocks; 2,008 in all.
        {"a chain longer than its entry's size",
         [](library_writer& w) { w.set_entry_field("n_long.sru", entry_field::size, 1000); },
         in_long(damage_kind::chain_long, 1), false},
        {"a chain shorter than its entry's size",
         [](library_writer& w) { w.set_entry_field("n_long.sru", entry_field::size, 2100); },
         in_long(damage_kind::chain_short, 3), false},
        {"a middle block that lost its tag",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[4].blocks[2]; }, "XXXX");
         },
         in_long(damage_kind::bad_tag, 2), false},
        // Cuts the open tells: n_long.sru's chain is the file's last.
        {"a cut inside a data block",
         [](library_writer& w) { w.truncate_to(w.layout().entries[4].blocks[2] + 100); },
         in_long(damage_kind::unreadable_block, 2)},
        {"a cut before a node the root links to",
         [&](library_writer& w) {
             last_node(w);
             w.truncate_to(w.layout().nodes[3].offset);
         },
         [](const library_layout& l) {
             return node_damage(damage_kind::link_past_end, l.nodes[0].offset);
         }},
        // n_c.sru's node moved behind everything else, its old copy left
        // where it was: the tree reaches the new one only, and the chain
        // both copies name is n_c.sru's alone.
        {"a node moved, its old copy left behind",
         [](library_writer& w) {
             library_layout l;
             const QByteArray before = w.build(&l);
             w.set_trailing_bytes(before.mid(l.nodes[3].offset, 6 * 512));
             w.set_node_link(0, node_link::right, static_cast<int32_t>(l.file_size));
         },
         [](const library_layout&) { return library_damage{}; }},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            library_writer writer = tree_library(form);
            writer.add_entry({"n_long.sru", QByteArray(4 * 502, 'l')});
            writer.set_node_plan({{{0, 4}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
            c.damage(writer);
            library_layout layout;
            const QString path = test::write_file(dir, "x.pbd", writer.build(&layout));
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            ASSERT_EQ(library.uf_load_library_xref(), 1);
            EXPECT_EQ(library.damage(), c.expected(layout));
            // The owners' walk of FileMon meets the same where it looks.
            std::vector<uint32_t> owners;
            ASSERT_EQ(library.uf_load_block_owners(owners), 1);
            EXPECT_EQ(library.damage(), c.told_by_owners ? c.expected(layout) : library_damage{});
        }
    }
}

TEST(unv_library, the_cross_reference_walks_a_library_off_the_grid_at_its_own_offsets) {
    // A library appended behind a stub of 1,000 bytes does not lie on the
    // file's 512-byte blocks, which the cross-reference counts from the
    // file's start: its damage is found all the same, where it lies.
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        std::function<library_damage(const library_layout&)> expected;
    };
    const Case cases[] = {
        {"sound", [](library_writer&) {}, [](const library_layout&) { return library_damage{}; }},
        {"a middle block of 300 bytes",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[1].blocks[1] + 8; },
                     QByteArray("\x2C\x01", 2));
         },
         [](const library_layout& l) {
             return chain_damage(damage_kind::not_full, l.entries[1].blocks[1]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library(library_form::unicode);
        writer.add_entry({"d_long.srd", QByteArray(3 * 502, 'd')});
        writer.set_executable(pe_stub(1000));
        c.damage(writer);
        library_layout layout;
        const QString path = test::write_file(dir, "app.exe", writer.build(&layout));
        ASSERT_NE(layout.library_start % 512, 0);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xref(), 1);
        EXPECT_EQ(library.lib_offset(), layout.library_start);
        EXPECT_EQ(library.damage(), c.expected(layout));
    }
}

TEST(unv_library, a_failed_cross_reference_is_empty) {
    QTemporaryDir dir;
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(
                  test::write_file(dir, "x.pbl", tree_library(library_form::ansi).build())),
              1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    test::write_file(dir, "x.pbl", QByteArray(4096, 'x'));
    EXPECT_EQ(library.uf_load_library_xref(), -1);
    EXPECT_TRUE(library.xref_blocks().empty());
    EXPECT_TRUE(library.xref_libentries().empty());
    EXPECT_EQ(library.uf_get_xref_info(1, 1), "");
    library.uf_set_filename(QString());
    EXPECT_EQ(library.uf_load_library_xref(), -1);
}

}  // namespace tarnvik

namespace tarnvik {

TEST(unv_library, shares_one_object_type_table_while_any_object_lives) {
    if (unv_library::instance_count() != 0)
        GTEST_SKIP() << "another library object is alive";
    EXPECT_EQ(unv_library::shared_pbtypes(), nullptr);
    auto first = std::make_unique<unv_library>();
    const unv_pbtypes* table = unv_library::shared_pbtypes();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->uf_type_cnt(), 10);
    auto second = std::make_unique<unv_library>();
    first.reset();
    EXPECT_EQ(unv_library::shared_pbtypes(), table);
    second.reset();
    EXPECT_EQ(unv_library::shared_pbtypes(), nullptr);
    unv_library third;
    EXPECT_NE(unv_library::shared_pbtypes(), nullptr);
}

TEST(unv_library, lists_objects_kind_by_kind) {
    const test::scoped_time_zone utc("UTC0");
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    const uint32_t time = 1330716950;  // 2012-03-02 19:35:50 UTC
    writer.add_entry({"w_main.srw", source_data(library_form::ansi, "x"), "Main window", time});
    writer.add_entry({"w_main.win", compiled_class_data(114, 16469, time, time), "", time});
    writer.add_entry({"d_list.srd", source_data(library_form::ansi, "x"), "", time});
    writer.add_entry({"n_only.udo", compiled_class_data(114, 16506, time, time), "", time});
    writer.add_entry({"w_other.srw", source_data(library_form::ansi, "x"), "", 0});
    const QString path = test::write_file(dir, "k.pbl", writer.build());
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);

    EXPECT_EQ(library.uf_library_directory(static_cast<int16_t>(libdirtype::DirWindow)),
              "w_main\t2012-03-02 19:35:50\tMain window\nw_other\t\t\n");
    EXPECT_EQ(library.uf_library_directory(static_cast<int16_t>(libdirtype::DirUserObject)),
              "n_only\t2012-03-02 19:35:50\t\n");  // a compiled entry without source
    EXPECT_EQ(library.uf_library_directory(static_cast<int16_t>(libdirtype::DirMenu)), "");

    std::vector<s_libdir_object> objects{{1, "old", "", ""}};
    std::vector<int16_t> mismatched{3};
    EXPECT_EQ(library.uf_populate_objects(objects, mismatched), 1);
    EXPECT_TRUE(mismatched.empty());
    std::vector<std::pair<int16_t, QString>> listed;
    for (const auto& o : objects)
        listed.emplace_back(o.type, o.s_objectname);
    // Kinds in the order of the object type table: DataWindow 2, UserObject 7, Window 8.
    const std::vector<std::pair<int16_t, QString>> expected{
        {2, "d_list"}, {7, "n_only"}, {8, "w_main"}, {8, "w_other"}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(objects[2].s_comment, "Main window");
    EXPECT_EQ(objects[2].s_modified, "2012-03-02 19:35:50");
}

TEST(unv_library, reports_kinds_whose_lines_do_not_all_import) {
    QTemporaryDir dir;
    library_writer writer(library_form::unicode);
    writer.add_entry({"w_a.srw", source_data(library_form::unicode, "x"), "two\r\nlines"});
    writer.add_entry({"w_b.srw", source_data(library_form::unicode, "x"), "one line"});
    writer.add_entry({"d_c.srd", source_data(library_form::unicode, "x"), "a\ttab"});
    writer.add_entry({"n_d.sru", source_data(library_form::unicode, "x"), "fine"});
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(test::write_file(dir, "m.pbl", writer.build())), 1);
    std::vector<s_libdir_object> objects;
    std::vector<int16_t> mismatched;
    EXPECT_EQ(library.uf_populate_objects(objects, mismatched), -1);
    EXPECT_EQ(mismatched, (std::vector<int16_t>{2, 8}));
    std::vector<QString> names;
    for (const auto& o : objects)
        names.push_back(o.s_objectname);
    // The first line of the broken comment still imports; its rest does not.
    EXPECT_EQ(names, (std::vector<QString>{"n_d", "w_a", "w_b"}));
}

TEST(unv_library, lists_no_objects_of_a_file_without_library) {
    QTemporaryDir dir;
    unv_library library;
    library.uf_set_filename(test::write_file(dir, "x.pbl", QByteArray(3000, 'x')));
    std::vector<s_libdir_object> objects{{1, "old", "", ""}};
    std::vector<int16_t> mismatched;
    EXPECT_EQ(library.uf_populate_objects(objects, mismatched), -1);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(library.uf_library_directory(10), "");

    library.uf_set_filename(test::write_file(dir, "e.pbl", library_writer().build()));
    objects = {{1, "old", "", ""}};
    EXPECT_EQ(library.uf_populate_objects(objects, mismatched), 1);
    EXPECT_TRUE(objects.empty());
}

}  // namespace tarnvik

namespace tarnvik {

TEST(unv_library, the_older_location_works_on_an_open_file) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray file;
        int16_t result;
        int64_t offset;  // 77 when left as the caller put it
    };
    const QByteArray exe = small_library(library_form::ansi).set_executable(pe_stub(2048)).build();
    QByteArray late_start = exe;
    // The trailer names a start from which fewer than 512 bytes remain.
    const auto start = static_cast<int32_t>(late_start.size() - 100);
    for (int i = 0; i < 4; ++i)
        late_start[late_start.size() - 512 + 4 + i] = static_cast<char>((start >> (8 * i)) & 0xFF);
    const Case cases[] = {
        {"library at the start", small_library(library_form::unicode).build(), 1, 77},
        {"appended library", exe, 1, 2048},
        {"trailer naming a start too near the end", late_start, -1, start},
        {"text", QByteArray(4096, 't'), -1, 77},
        {"shorter than a block", QByteArray("HDR*"), -1, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::write_file(dir, "o.exe", c.file);
        const int16_t file = file_open_read(path);
        ASSERT_GE(file, 1);
        int64_t offset = 77;
        EXPECT_EQ(unv_library().uf_load_lib_offset_obsolete(file, offset), c.result);
        EXPECT_EQ(offset, c.offset);
        file_close(file);
    }
}

}  // namespace tarnvik

namespace tarnvik {

TEST(unv_library, the_cross_reference_walk_reports_each_megabyte_and_stops_when_no_longer_wanted) {
    // A load stopped at a question counted in a whole one: the rows and
    // owners ask by their count alone, the time that asks too stands still.
    const test::still_ask_clock still;
    // A library padded to 3 MiB and 100 bytes: 6,144 whole blocks, the bytes
    // past them outside the walk.
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.win"), QByteArray(1200, 'w'), QString(), 0});
    QByteArray bytes = writer.build();
    constexpr int64_t mib = 1 << 20;
    const int64_t walked = 3 * mib;
    ASSERT_LT(bytes.size(), walked);
    bytes.append(QByteArray(walked + 100 - bytes.size(), '\0'));
    const QString path = test::write_file(dir, "padded.pbl", bytes);

    unv_library plain;
    ASSERT_EQ(plain.uf_set_filename(path), 1);
    ASSERT_EQ(plain.uf_load_library_xref(), 1);
    ASSERT_EQ(plain.xref_blocks().size(), std::size_t(walked / 512));

    // The read tells the bytes of the blocks it read of those it reads;
    // after it, the walk of the node tree from the root and the claim of
    // the entry's first block tell that they begin, against the file's size.
    // Each step tells its end, all of all, as it ends.
    using report = std::pair<int64_t, int64_t>;
    const int64_t size = bytes.size();
    struct Case {
        int allowed;  // reports answered true before the first false; -1 all
        int16_t rc;
        std::vector<report> done;  // the bytes read at each report, of how many
    };
    const Case cases[] = {
        // Before the first block, then after each megabyte, and at the end;
        // then the nodes, begun and ended, and the claims, then the
        // chains' end.
        {-1,
         1,
         {{0, walked},
          {mib, walked},
          {2 * mib, walked},
          {walked, walked},
          {0, size},
          {size, size},
          {0, size},
          {size, size}}},
        {0, 0, {{0, walked}}},                                    // stopped before reading
        {2, 0, {{0, walked}, {mib, walked}, {2 * mib, walked}}},  // stopped after two megabytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<report> done;
        const int16_t rc = library.uf_load_library_xref([&](int64_t at, int64_t total) {
            done.emplace_back(at, total);
            return c.allowed < 0 || static_cast<int>(done.size()) <= c.allowed;
        });
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(done, c.done);
        if (rc == 1) {
            // Told or not, the walk lists the same blocks and owners.
            ASSERT_EQ(library.xref_blocks().size(), plain.xref_blocks().size());
            ASSERT_EQ(library.xref_libentries().size(), plain.xref_libentries().size());
            for (std::size_t i = 0; i < plain.xref_libentries().size(); ++i)
                EXPECT_EQ(library.xref_libentries()[i].s_objectname,
                          plain.xref_libentries()[i].s_objectname);
        } else {
            EXPECT_TRUE(library.xref_blocks().empty());
            EXPECT_TRUE(library.xref_libentries().empty());
            EXPECT_TRUE(library.damage().sound());
        }
    }
}

// After its read, a cross-reference of many entries takes a while in each
// of its steps: the owners made of the nodes, the blocks stamped with the
// owners whose chains reach them, the walk of the node tree from the root,
// the claim of every entry's first block, the walk of every entry's chain.
// Each asks for the Cancel every few thousand owners, blocks or entries (the
// node walk every 64 node blocks), and a no in any of them ends the load
// there, as in the read, keeping nothing; the block owners' walk alike.
// The read, the node walk and the chains ask again as they end, told whole.
// Where a question comes from is told by what the library holds when asked:
// its blocks read (all of them, and no entry an owner yet, at the read's
// end), its owners made, the entries' blocks stamped; after that,
// by what the walks tell: the node walk the bytes of the node blocks it
// read, from 0, the claims that no block of the chains is read yet (0), the
// chains the blocks they read.
TEST(unv_library, every_step_of_the_cross_reference_asks_for_the_cancel_and_stops_there) {
    // The owners are made with questions by their count alone: the time
    // that asks too stands still.
    const test::still_ask_clock still;
    constexpr int entries = 10'000;
    constexpr int entries_per_node = 50;
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("e%1.srs").arg(i, 5, 10, QLatin1Char('0')),
                          source_data(library_form::ansi, "x"), QString(), 1330716950});
    writer.set_entries_per_node(entries_per_node);
    library_layout layout;
    const QString path = test::write_file(dir, "many.pbl", writer.build(&layout));
    const int64_t blocks = layout.file_size / 512;
    const auto nodes = static_cast<int64_t>(layout.nodes.size());
    ASSERT_EQ(nodes, entries / entries_per_node);
    // The entries' blocks, as indexes of the block records.
    std::vector<std::size_t> data;
    for (const written_entry& entry : layout.entries)
        for (const int64_t at : entry.blocks)
            data.push_back(static_cast<std::size_t>(at / 512));
    ASSERT_GE(data.size(), std::size_t(entries));

    enum step { read, owners_made, stamped, nodes_walked, claimed, chains, steps };
    const char* const step_names[] = {"read",         "owners made", "blocks stamped",
                                      "nodes walked", "claimed",     "chains walked"};
    std::vector<uint32_t> owners;
    struct Case {
        const char* walk;
        std::function<int16_t(unv_library&, const unv_library::walk_progress&)> load;
        std::function<std::size_t(const unv_library&)> kept;  // the blocks' records
        std::function<int64_t(const unv_library&, std::size_t)> owner_of;
        // Its last step: FileMon's owners read walks the node tree for what
        // its records tell, and no entry's chain.
        step last;
    };
    const Case cases[] = {
        {"cross-reference",
         [](unv_library& l, const unv_library::walk_progress& p) {
             return l.uf_load_library_xref(p);
         },
         [](const unv_library& l) { return l.xref_blocks().size(); },
         [](const unv_library& l, std::size_t i) { return l.xref_blocks()[i].i_object_idx; },
         chains},
        {"owners of blocks",
         [&](unv_library& l, const unv_library::walk_progress& p) {
             return l.uf_load_block_owners(owners, p);
         },
         [&](const unv_library&) { return owners.size(); },
         [&](const unv_library&, std::size_t i) { return int64_t(owners[i]); }, nodes_walked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        std::size_t all_owners = 0;
        {
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            ASSERT_EQ(c.load(library, {}), 1);
            ASSERT_EQ(int64_t(c.kept(library)), blocks);
            all_owners = library.xref_libentries().size();
            ASSERT_GE(all_owners, std::size_t(entries));
        }
        // The step a question comes from, told `done`, after the questions
        // `before` of the same load.
        const auto step_of = [&](const unv_library& library, int64_t done,
                                 const std::vector<step>& before) {
            if (int64_t(c.kept(library)) < blocks ||
                library.xref_libentries().size() + entries <= all_owners)
                return read;
            if (library.xref_libentries().size() < all_owners)
                return owners_made;
            const auto owned = std::count_if(data.begin(), data.end(), [&](std::size_t i) {
                return c.owner_of(library, i) != 0;
            });
            if (owned == 0)
                return owners_made;
            if (owned < std::ptrdiff_t(data.size()))
                return stamped;
            const step last = before.empty() ? read : before.back();
            if (last < nodes_walked)
                return nodes_walked;
            if (last == nodes_walked || last == claimed)
                return done == 0 ? claimed : last == claimed ? chains : nodes_walked;
            return chains;
        };

        // Told all: every step asks, in their order, each as often as its
        // own measure gives.
        std::vector<step> asked;
        {
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            EXPECT_EQ(c.load(library,
                             [&](int64_t done, int64_t) {
                                 asked.push_back(step_of(library, done, asked));
                                 return true;
                             }),
                      1);
        }
        EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
        const auto times = [&](step s) { return std::count(asked.begin(), asked.end(), s); };
        // Before the first block, then every megabyte of blocks, and at the
        // end.
        EXPECT_EQ(times(read), 1 + (blocks - 1) / 2048 + 1);
        // Every rows_per_ask owners made of the nodes after the first.
        EXPECT_EQ(times(owners_made), (entries - 1) / static_cast<int64_t>(unv_node::rows_per_ask));
        // Every 4,096 steps of the stamping, an owner's walk begun or a block
        // passed: the entries alone take two each.
        EXPECT_GE(times(stamped), 2 * entries / 4096);
        // Before the first node block of the tree, then after every 64, and
        // at the end.
        EXPECT_EQ(times(nodes_walked), 1 + nodes / 64 + 1);
        if (c.last == chains) {
            // Before the first entry's block is claimed, then every 4,096
            // entries; then the entries' chains' blocks, every megabyte of
            // them read.
            EXPECT_EQ(times(claimed), 1 + (entries - 1) / 4096);
            EXPECT_GE(times(chains), 1);
        } else {
            // Nothing claimed or asked where no chain is walked.
            EXPECT_EQ(times(claimed), 0);
            EXPECT_EQ(times(chains), 0);
        }

        // Stopped at the first question of each step: the load ends there,
        // asking nothing more and keeping nothing.
        for (int s = read; s <= c.last; ++s) {
            SCOPED_TRACE(step_names[s]);
            const auto first = std::find(asked.begin(), asked.end(), step(s));
            ASSERT_NE(first, asked.end()) << "the step never asks";
            const auto stop_at = static_cast<std::size_t>(first - asked.begin());
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<step> told;
            EXPECT_EQ(c.load(library,
                             [&](int64_t done, int64_t) {
                                 told.push_back(step_of(library, done, told));
                                 return told.size() <= stop_at;
                             }),
                      0);
            EXPECT_EQ(told.size(), stop_at + 1);
            EXPECT_EQ(told.back(), s);
            EXPECT_TRUE(library.xref_blocks().empty());
            EXPECT_TRUE(library.xref_libentries().empty());
            EXPECT_TRUE(owners.empty());
            EXPECT_TRUE(library.damage().sound());
        }
    }
}

TEST(unv_library,
     the_object_list_reports_its_node_walk_and_entries_and_stops_when_no_longer_wanted) {
    // The object list's load and the search's directory read are one walk:
    // both tell it and stop alike, and differ only in the rows' file name.
    // 300 entries, one per node block: 300 node blocks, then 300 entries to
    // read. A leaf's left link back to the root is damage the whole load
    // notes, and a stopped one does not. The rows ask by their count alone:
    // the time that asks too stands still.
    const test::still_ask_clock still;
    QTemporaryDir dir;
    const int entries = 300;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i, 3, 10, QLatin1Char('0')),
                          source_data(library_form::ansi, "x"), QString(), 1330716950});
    writer.set_entries_per_node(1);
    const library_layout plain_layout = writer.layout();
    ASSERT_EQ(plain_layout.nodes.size(), std::size_t(entries));
    int leaf = -1;
    for (std::size_t n = 1; n < plain_layout.nodes.size() && leaf < 0; ++n)
        if (plain_layout.nodes[n].left == 0 && plain_layout.nodes[n].right == 0)
            leaf = static_cast<int>(n);
    ASSERT_GT(leaf, 0);
    writer.loop_node(leaf, node_link::left, 0);
    const QByteArray bytes = writer.build();
    const QString path = test::write_file(dir, "many.pbl", bytes);
    const int64_t size = bytes.size();

    unv_library plain;
    ASSERT_EQ(plain.uf_set_filename(path), 1);
    std::vector<s_libentry> plain_rows;
    ASSERT_EQ(plain.uf_load_library_dump_fast(plain_rows), 1);
    ASSERT_EQ(plain_rows.size(), std::size_t(entries));
    ASSERT_FALSE(plain.damage().sound());

    // What the load tells, in order: before the node walk and after every
    // 64 node blocks of 3,072 bytes, against the file's size, and the size
    // of the size at its end; before the rows are made of the 300 nodes and
    // once they are; before the entries' first blocks are claimed (no entry
    // read yet); before the entries 1, 257 of 300, and all of them at the
    // end. Each step ends told whole.
    using report = std::pair<int64_t, int64_t>;
    const std::vector<report> walk = {
        {0, size},          {64 * 3072, size}, {128 * 3072, size}, {192 * 3072, size},
        {256 * 3072, size}, {size, size},      {0, entries},       {entries, entries},
        {0, entries},       {0, entries},      {256, entries},     {entries, entries},
    };
    struct Case {
        int allowed;  // reports answered true before the first false; -1 all
        int16_t rc;
    };
    const Case cases[] = {
        {-1, 1},  // told all, stopped never: the list as without a callback
        {0, 0},   // stopped before the node walk
        {3, 0},   // stopped in the node walk
        {5, 0},   // stopped as the node walk ends
        {6, 0},   // stopped before the rows are made of the nodes
        {7, 0},   // stopped once the rows are made
        {8, 0},   // stopped before the entries' first blocks are claimed
        {9, 0},   // stopped before the first entry is read
        {10, 0},  // stopped among the entries
        {11, 0},  // stopped as the entries' read ends
    };
    const bool searches[] = {false, true};
    for (const bool search : searches)
        for (const Case& c : cases) {
            SCOPED_TRACE(search ? "uf_librarydirectory" : "uf_load_library_dump_fast");
            SCOPED_TRACE(c.allowed);
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            // What the caller held before.
            std::vector<s_libentry> rows;
            ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
            rows.resize(2);
            std::vector<report> told;
            const auto progress = [&](int64_t done, int64_t total) {
                told.emplace_back(done, total);
                return c.allowed < 0 || static_cast<int>(told.size()) <= c.allowed;
            };
            const int16_t rc = search ? library.uf_librarydirectory(rows, progress)
                                      : library.uf_load_library_dump_fast(rows, progress);
            EXPECT_EQ(rc, c.rc);
            const std::size_t count = c.allowed < 0 ? walk.size() : std::size_t(c.allowed) + 1;
            EXPECT_EQ(told,
                      std::vector<report>(walk.begin(), walk.begin() + std::ptrdiff_t(count)));
            if (rc == 1) {
                EXPECT_EQ(names(rows), names(plain_rows));
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_EQ(rows[i].i_blocks, plain_rows[i].i_blocks);
                    // The search gives each row its library's path as it lists it.
                    EXPECT_EQ(rows[i].s_filename, search ? QString() : path);
                }
                EXPECT_EQ(library.damage(), plain.damage());
                EXPECT_EQ(library.entry_damage(), plain.entry_damage());
                EXPECT_TRUE(library.take_stopped_rows().empty());
            } else {
                EXPECT_TRUE(rows.empty());
                EXPECT_TRUE(library.entry_damage().empty());
                EXPECT_TRUE(library.damage().sound());
                // A walk stopped once its rows were made sets them aside for
                // the caller to free, who takes them once.
                if (c.allowed >= 7) {
                    EXPECT_EQ(library.take_stopped_rows().size(), std::size_t(entries));
                }
                EXPECT_TRUE(library.take_stopped_rows().empty());
            }
        }
}

// The object list keeps a damage record per row, written before the rows'
// first blocks are claimed: tens of megabytes for a million rows, which is
// longer than a Cancel may wait. The writing asks, told that no row is read
// yet, between every bytes_per_ask of records, and a no there ends the load: the
// object list's and the search's alike.
TEST(unv_library, the_object_list_asks_for_the_cancel_as_it_writes_its_rows_records) {
    // A load stopped at a question counted in a whole one: the rows and
    // owners ask by their count alone, the time that asks too stands still.
    const test::still_ask_clock still;
    // Rows without data: every row costs its records and its claim, no read.
    constexpr int entries = 50'000;
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("e%1.srs").arg(i, 5, 10, QLatin1Char('0')), {}});
    const QString path = test::write_file(dir, "many.pbl", writer.build());

    // The records take 1.2 MB: asked between every bytes_per_ask of them.
    // Then the claims ask before the first and every 4,096 more claims (13
    // times), and the rows' read before its first row: each of them told (0
    // of 50,000).
    const std::size_t records_bytes = entries * sizeof(library_damage);
    const auto writing_asks = static_cast<long>((records_bytes - 1) / bytes_per_ask);
    ASSERT_GE(writing_asks, 1);
    const long claims_asks = (entries + 4095) / 4096;
    using report = std::pair<int64_t, int64_t>;
    const report none_read{0, entries};

    const bool searches[] = {false, true};
    for (const bool search : searches) {
        SCOPED_TRACE(search ? "uf_librarydirectory" : "uf_load_library_dump_fast");
        const auto load = [&](unv_library& library, std::vector<s_libentry>& rows,
                              const unv_library::walk_progress& progress) {
            return search ? library.uf_librarydirectory(rows, progress)
                          : library.uf_load_library_dump_fast(rows, progress);
        };
        std::vector<report> told;
        {
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> rows;
            ASSERT_EQ(load(library, rows,
                           [&](int64_t done, int64_t total) {
                               told.emplace_back(done, total);
                               return true;
                           }),
                      1);
            ASSERT_EQ(rows.size(), std::size_t(entries));
        }
        EXPECT_EQ(std::count(told.begin(), told.end(), none_read), writing_asks + claims_asks + 1);

        // Stopped at the question the writing asks, the first told that no
        // row of them is read: the load ends there and keeps nothing.
        const auto first = std::find(told.begin(), told.end(), none_read);
        ASSERT_NE(first, told.end());
        const auto stop_at = static_cast<std::size_t>(first - told.begin());
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<s_libentry> rows;
        std::size_t asked = 0;
        EXPECT_EQ(load(library, rows, [&](int64_t, int64_t) { return ++asked <= stop_at; }), 0);
        EXPECT_EQ(asked, stop_at + 1);
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(library.entry_damage().empty());
        EXPECT_TRUE(library.damage().sound());
    }
}

// The cross-reference keeps a record per block, in an array that doubles
// as the walk reads: past a million blocks one growth moves tens of
// megabytes, longer than a Cancel may wait. The records move in slices, with
// the walk's question asked between every bytes_per_ask of them, told as
// far as the walk has read; a no there ends the load, keeping nothing.
TEST(unv_library, the_cross_reference_asks_for_the_cancel_as_its_records_grow) {
    // A load stopped at a question counted in a whole one: the rows and
    // owners ask by their count alone, the time that asks too stands still.
    const test::still_ask_clock still;
    // A small library at the start of a file of 17 MiB of blocks: the
    // records grow from 1,024 to twice as many, and so on, as the block after
    // the last they have room for is read; up to 32,768 records of more than
    // 32 bytes move at once (over a megabyte).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("padded.pbl"));
    constexpr int64_t mib = 1 << 20;
    const int64_t length = 17 * mib;
    ASSERT_TRUE(small_library(library_form::ansi).write_file(path));
    ASSERT_TRUE(QFile::resize(path, length));
    static_assert(32'768 * sizeof(s_xref_block) > bytes_per_ask);
    // Where a growth moves more than bytes_per_ask of records: at the bytes
    // read when the block it grows for is read.
    std::vector<int64_t> growing_at;
    for (int64_t room = 1024; room < length / 512; room *= 2)
        if (room * int64_t(sizeof(s_xref_block)) > int64_t(bytes_per_ask))
            growing_at.push_back((room + 1) * 512);
    ASSERT_FALSE(growing_at.empty());
    const auto at_growth = [&](int64_t done) {
        return std::find(growing_at.begin(), growing_at.end(), done) != growing_at.end();
    };

    std::vector<std::pair<int64_t, int64_t>> told;
    {
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xref([&](int64_t done, int64_t total) {
            told.emplace_back(done, total);
            return true;
        }),
                  1);
        ASSERT_EQ(library.xref_blocks().size(), std::size_t(length / 512));
    }
    // The walk's own questions come every megabyte; those of the growths
    // between them, at the block each grows for: every such growth asks.
    std::vector<int64_t> grown;
    for (const auto& [done, total] : told) {
        if (total != length)
            continue;
        SCOPED_TRACE(done);
        EXPECT_TRUE(done % mib == 0 || at_growth(done));
        if (at_growth(done) && (grown.empty() || grown.back() != done))
            grown.push_back(done);
    }
    EXPECT_EQ(grown, growing_at);

    // Stopped at the last growth's first question.
    const auto first = std::find(told.begin(), told.end(), std::pair(growing_at.back(), length));
    ASSERT_NE(first, told.end());
    const auto stop_at = static_cast<std::size_t>(first - told.begin());
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    std::size_t asked = 0;
    EXPECT_EQ(library.uf_load_library_xref([&](int64_t, int64_t) { return ++asked <= stop_at; }),
              0);
    EXPECT_EQ(asked, stop_at + 1);
    EXPECT_TRUE(library.xref_blocks().empty());
    EXPECT_TRUE(library.xref_libentries().empty());
    EXPECT_TRUE(library.damage().sound());
}

// The owners of a library's entries (FileMon's, the cross-reference's) and
// the cross-reference's records of the entries' chains grow with the entries
// read, in arrays that double: past half a million entries one growth moves
// more than a read may hold a Cancel up for. Seen from outside, a read asks
// while such an array is full, before its entries move into more room, and
// a Cancel there ends the read with nothing kept.
TEST(unv_library, the_owners_and_the_entries_ask_for_the_cancel_as_they_grow) {
    // A load stopped at a question counted in a whole one: the rows and
    // owners ask by their count alone, the time that asks too stands still.
    const test::still_ask_clock still;
    // Entries without data: a small file of many entries. 66,000 of them
    // fill the owners and the entries' records at 65,536 (more than a
    // megabyte of owners, a megabyte of records) and move them on.
    constexpr int entries = 66'000;
    constexpr std::size_t large = 65'536;
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("e%1.srs").arg(i, 5, 10, QLatin1Char('0')), {}});
    const QString path = test::write_file(dir, "many.pbl", writer.build());

    using read = std::function<int16_t(unv_library&, const unv_library::walk_progress&)>;
    struct Case {
        const char* what;
        read load;
        bool entry_chains;  // the entries' chains are walked
    };
    const Case cases[] = {
        {"FileMon's owners",
         [](unv_library& library, const unv_library::walk_progress& progress) {
             std::vector<uint32_t> owners;
             return library.uf_load_block_owners(owners, progress);
         },
         false},
        {"the cross-reference",
         [](unv_library& library, const unv_library::walk_progress& progress) {
             return library.uf_load_library_xref(progress);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What a read tells, and the owners it holds, at each question.
        struct asked {
            int64_t done, total;
            std::size_t owners, room;
        };
        std::vector<asked> told;
        {
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            ASSERT_EQ(c.load(library,
                             [&](int64_t done, int64_t total) {
                                 const auto& owners = library.xref_libentries();
                                 told.push_back({done, total, owners.size(), owners.capacity()});
                                 return true;
                             }),
                      1);
            ASSERT_GT(library.xref_libentries().size(), std::size_t(entries));
        }

        // The owners are asked for while full at 65,536 or more: as they grow.
        const auto growing = std::find_if(told.begin(), told.end(), [&](const asked& a) {
            return a.owners >= large && a.owners == a.room;
        });
        EXPECT_NE(growing, told.end()) << "no question while the owners grow";

        // The walk of the node tree after the owners' (told from 0 of its
        // bytes on once the owners are made): where the entries' records
        // grow, the walk asks again, told as it told last.
        bool repeated = false;
        const auto walk = std::find_if(told.begin(), told.end(), [&](const asked& a) {
            return a.owners > std::size_t(entries) && a.done == 0;
        });
        for (auto it = walk; it != told.end() && it + 1 != told.end(); ++it) {
            if ((it + 1)->done < it->done || (it + 1)->total != it->total)
                break;  // the walk's end: the claims begin anew
            repeated = repeated || ((it + 1)->done == it->done && it != walk);
        }
        if (c.entry_chains) {
            EXPECT_TRUE(repeated) << "no question while the entries' records grow";
        }

        // A Cancel at the owners' growth ends the read, keeping nothing.
        if (growing != told.end()) {
            const auto stop_at = static_cast<std::size_t>(growing - told.begin());
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::size_t asked_count = 0;
            EXPECT_EQ(c.load(library, [&](int64_t, int64_t) { return ++asked_count <= stop_at; }),
                      0);
            EXPECT_EQ(asked_count, stop_at + 1);
            EXPECT_TRUE(library.xref_libentries().empty());
            EXPECT_TRUE(library.xref_blocks().empty());
        }
    }
}

// The node list's records grow with the node blocks read, as the owners do:
// a read asks while they are full, before they move into more room, told
// the figures the walk told last; a Cancel there ends the read.
TEST(unv_library, the_node_list_asks_for_the_cancel_as_it_grows) {
    const test::still_ask_clock still;
    // One entry a node block: 8,200 node blocks fill the records at 8,192,
    // which move on in more than one slice of bytes_per_ask.
    constexpr int nodes = 8'200;
    constexpr std::size_t large = 8'192;
    static_assert(large > elements_per_ask<s_xnod_block>());
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    writer.set_entries_per_node(1);
    for (int i = 0; i < nodes; ++i)
        writer.add_entry({QStringLiteral("e%1.srs").arg(i, 5, 10, QLatin1Char('0')), {}});
    const QString path = test::write_file(dir, "nodes.pbl", writer.build());

    struct asked {
        int64_t done, total;
        std::size_t records, room;
    };
    std::vector<asked> told;
    {
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(library.uf_load_library_xnod([&](int64_t done, int64_t total) {
            const auto& records = library.xnod_blocks();
            told.push_back({done, total, records.size(), records.capacity()});
            return true;
        }),
                  1);
        ASSERT_EQ(library.xnod_blocks().size(), std::size_t(nodes));
    }
    // While full, past the walk's own report at that node block: asked
    // again, told as the walk told last (the same bytes of the same whole).
    const auto repeated =
        std::adjacent_find(told.begin(), told.end(), [&](const asked& before, const asked& a) {
            return a.records >= large && a.records == a.room && a.done == before.done &&
                   a.total == before.total;
        });
    ASSERT_NE(repeated, told.end()) << "no question while the records grow";
    const auto growing = repeated + 1;  // the question of the growth
    EXPECT_GT(growing->done, 0);

    // A Cancel there ends the read, keeping no record.
    const auto stop_at = static_cast<std::size_t>(growing - told.begin());
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    std::size_t asked_count = 0;
    EXPECT_EQ(
        library.uf_load_library_xnod([&](int64_t, int64_t) { return ++asked_count <= stop_at; }),
        0);
    EXPECT_TRUE(library.xnod_blocks().empty());
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

// A small library at the start of a sparse file of 64 GiB: `path` in `dir`,
// or empty where the folder's file system keeps no holes (or no file of
// that length).
QString library_in_64_gib(const QTemporaryDir& dir, library_layout* layout = nullptr) {
    const QString path = dir.filePath(QStringLiteral("huge.pbl"));
    if (!test::sparse_files_supported(dir.path()))
        return {};
    library_writer writer = small_library(library_form::ansi);
    writer.add_entry({"d_long.srd", QByteArray(4 * 502, 'd')});
    if (!writer.write_file(path, layout) || !QFile::resize(path, int64_t{64} << 30))
        return {};
    return path;
}

}  // namespace

TEST(unv_library, the_block_walks_keep_what_they_read_whatever_length_the_file_has) {
    QTemporaryDir dir;
    const QString path = library_in_64_gib(dir);
    if (path.isEmpty())
        GTEST_SKIP() << "the temporary folder keeps no sparse file of 64 GiB";
    // Each walk is looked at whenever it tells how far it is, after every
    // megabyte, and stopped after its third megabyte: what it keeps then may
    // follow the blocks it has read (a vector grows to twice what it holds),
    // and nothing more. Its whole length is where 32-bit links end, 4 GiB,
    // however long the file.
    std::vector<uint32_t> owners;
    struct Case {
        const char* reader;
        std::function<int16_t(unv_library&, const unv_library::walk_progress&)> walk;
        std::function<std::size_t(const unv_library&)> kept;
    };
    const Case cases[] = {
        {"cross-reference",
         [](unv_library& l, const unv_library::walk_progress& p) {
             return l.uf_load_library_xref(p);
         },
         [](const unv_library& l) { return l.xref_blocks().capacity(); }},
        {"owners of blocks",
         [&](unv_library& l, const unv_library::walk_progress& p) {
             return l.uf_load_block_owners(owners, p);
         },
         [&](const unv_library&) { return owners.capacity(); }},
    };
    constexpr int64_t mib = 1 << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<int64_t> done_at;
        const int16_t walked = c.walk(library, [&](int64_t done, int64_t total) {
            done_at.push_back(done);
            EXPECT_EQ(total, int64_t{4} << 30);
            const auto blocks_read = static_cast<std::size_t>(done / 512);
            EXPECT_LE(c.kept(library), 2 * blocks_read + 16) << "after " << done << " bytes";
            return done < 3 * mib;
        });
        EXPECT_EQ(walked, 0);  // stopped
        EXPECT_EQ(done_at, (std::vector<int64_t>{0, mib, 2 * mib, 3 * mib}));
    }
}

}  // namespace tarnvik

namespace tarnvik {

TEST(unv_library, the_block_walks_end_at_their_limit_and_say_how_far_they_kept_the_file) {
    QTemporaryDir dir;
    library_writer writer = small_library(library_form::ansi);
    writer.add_entry({"d_long.srd", QByteArray(4 * 502, 'd')});
    library_layout layout;
    const QString small = test::write_file(dir, "small.pbl", writer.build(&layout));
    const int64_t small_blocks = layout.file_size / 512;
    const auto& chain = layout.entries.back().blocks;
    ASSERT_EQ(chain.size(), 4u);
    const int64_t second = chain[1] / 512 + 1;  // the chain's second block's number
    const QString huge = library_in_64_gib(dir);

    using cut = unv_library::xref_extent_info::cut;
    struct Case {
        const char* what;
        QString path;
        int64_t limit;  // 0: none set
        int64_t file_blocks, held;
        cut why;
    };
    const Case cases[] = {
        {"a whole library", small, 0, small_blocks, small_blocks, cut::none},
        // The chain goes on past the last block kept: the walk stopped, the
        // chain is not damaged.
        {"a limit inside a chain", small, second - 1, small_blocks, second - 1, cut::limit},
        {"a limit past the file", small, small_blocks + 5, small_blocks, small_blocks, cut::none},
        {"a limit in a huge file", huge, 4096, int64_t{64} << 21, 4096, cut::limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path.isEmpty())
            continue;  // no sparse file here
        for (const bool records : {true, false}) {
            SCOPED_TRACE(records ? "cross-reference" : "owners of blocks");
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(c.path), 1);
            if (c.limit > 0)
                library.set_xref_block_limit(c.limit);
            std::vector<uint32_t> owners;
            ASSERT_EQ(
                records ? library.uf_load_library_xref() : library.uf_load_block_owners(owners), 1);
            const auto& extent = library.xref_extent();
            EXPECT_EQ(extent.file_blocks, c.file_blocks);
            EXPECT_EQ(extent.held, c.held);
            EXPECT_EQ(extent.why, c.why);
            EXPECT_TRUE(library.damage().sound()) << damage_message(library.damage()).toStdString();
            const std::size_t kept = records ? library.xref_blocks().size() : owners.size();
            EXPECT_EQ(int64_t(kept), c.held);
            // The chain's first block keeps its owner where it was kept.
            const auto first = static_cast<std::size_t>(chain[0] / 512);
            ASSERT_LT(first, kept);
            const int32_t owner =
                records ? library.xref_blocks()[first].i_object_idx : int32_t(owners[first]);
            ASSERT_GE(owner, 1);
            EXPECT_EQ(library.xref_libentries()[std::size_t(owner - 1)].s_objectname, "d_long.srd");
        }
    }
}

}  // namespace tarnvik
