#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/unv_node.h"
#include "core/unv_node_w.h"
#include "node_blocks.h"
#include "support/ask_clock.h"
#include "support/library_writer/library_payloads.h"
#include "support/scoped_time_zone.h"

namespace tarnvik {

namespace {

constexpr uint32_t entry_time = 1330716950;  // 2012-03-02 19:35:50 UTC

std::unique_ptr<unv_node> parser_for(library_form form) {
    if (form == library_form::unicode)
        return std::make_unique<unv_node_w>();
    return std::make_unique<unv_node>();
}

const char* form_name(library_form form) {
    return form == library_form::unicode ? "unicode" : "ansi";
}

// A parser holding the node blocks of the writer's library.
std::unique_ptr<unv_node> collect(const library_writer& writer) {
    auto parser = parser_for(writer.form());
    for (const QByteArray& block : test::node_blocks(writer))
        parser->uf_first_block(block);
    return parser;
}

std::vector<s_libentry> parse(const library_writer& writer) {
    std::vector<s_libentry> rows;
    collect(writer)->uf_parse(rows);
    return rows;
}

QStringList names_of(const std::vector<s_libentry>& rows) {
    QStringList names;
    for (const s_libentry& row : rows)
        names << row.s_objectname;
    return names;
}

QString entry_name(int i) {
    return QStringLiteral("n_entry_%1.sru").arg(i, 3, 10, QLatin1Char('0'));
}

}  // namespace

TEST(unv_node, parses_an_entry_in_both_forms) {
    const test::scoped_time_zone utc("UTC0");
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form_name(form));
        library_writer writer(form);
        writer.add_entry({"w_lib_about.win", compiled_class_data(333, 16517, 0, 0, 700),
                          "About box", entry_time, "0600"});
        library_layout layout;
        const QByteArray file = writer.build(&layout);
        const auto blocks = test::node_blocks(file, layout);
        ASSERT_EQ(blocks.size(), 1u);

        unv_node_w unicode_parser;
        unv_node ansi_parser;
        unv_node& parser = form == library_form::unicode ? unicode_parser : ansi_parser;
        parser.uf_first_block(blocks[0]);
        std::vector<s_libentry> rows;
        parser.uf_parse(rows);

        ASSERT_EQ(rows.size(), 1u);
        const s_libentry& row = rows[0];
        const int64_t first_block = layout.entries[0].blocks.at(0);
        EXPECT_EQ(row.s_objectname, "w_lib_about.win");
        EXPECT_EQ(row.s_objecttype, "Window");
        EXPECT_EQ(row.s_filetype, "PCode");
        EXPECT_EQ(row.i_libversion, 600);
        EXPECT_EQ(row.ul_offset, first_block);
        EXPECT_EQ(row.s_offset,
                  QStringLiteral("%1").arg(first_block, 8, 16, QLatin1Char('0')).toUpper());
        EXPECT_EQ(row.l_size, layout.entries[0].payload_size);
        EXPECT_EQ(row.i_comment_len, 9);
        ASSERT_TRUE(row.dt_node.has_value());
        EXPECT_EQ(row.dt_node->toSecsSinceEpoch(), entry_time);
        // What the entry information reader and the walk fill stays empty.
        EXPECT_TRUE(row.s_pbversion.isEmpty());
        EXPECT_TRUE(row.s_comment.isEmpty());
        EXPECT_FALSE(row.dt_modified.has_value());
        EXPECT_EQ(row.i_blocks, 0);
        EXPECT_TRUE(row.s_filename.isEmpty());
    }
}

TEST(unv_node, numbers_rows_across_nodes_and_overwrites_from_the_first_row) {
    library_writer writer(library_form::unicode);
    for (int i = 0; i < 72; ++i)
        writer.add_entry({entry_name(i), source_data(library_form::unicode, "x")});
    std::vector<std::size_t> first, second, third;
    for (std::size_t i = 0; i < 72; ++i)
        (i < 46 ? first : i < 66 ? second : third).push_back(i);
    writer.set_node_plan({{first, 1, 2}, {second}, {third}});
    const auto parser = collect(writer);

    // Rows beyond those written keep their values; rows before are replaced.
    std::vector<s_libentry> rows(80);
    rows[0].s_comment = "stale";
    rows[79].s_objectname = "kept";
    parser->uf_parse(rows);
    ASSERT_EQ(rows.size(), 80u);
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].s_objectname, entry_name(i));
    EXPECT_EQ(rows[79].s_objectname, "kept");
    EXPECT_EQ(rows[0].s_comment, "stale");  // a field the parser does not fill

    // Parsing again writes the same rows again.
    std::vector<s_libentry> again;
    parser->uf_parse(again);
    parser->uf_parse(again);
    EXPECT_EQ(names_of(again), names_of(std::vector<s_libentry>(rows.begin(), rows.begin() + 72)));
}

TEST(unv_node, lists_more_rows_than_a_16_bit_counter_holds) {
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 33000; ++i)
        writer.add_entry({QStringLiteral("e%1.srs").arg(i, 5, 10, QLatin1Char('0')), QByteArray()});
    const auto rows = parse(writer);
    ASSERT_EQ(rows.size(), 33000u);
    EXPECT_EQ(rows.back().s_objectname.size(), 10);
}

// The rows of a large library take seconds to be made of its nodes: the
// making asks, before the first node, every thousand records or so as it
// counts them for the rows' room (told no node made) and every thousand rows,
// whether it is still wanted, and stops where the answer is no, in both
// forms; no step between two questions moves the rows made. A whole making
// asks once more as it ends, told all of all.
TEST(unv_node, the_making_of_rows_asks_for_the_cancel_every_few_thousand_rows) {
    // Questions by the count of rows alone: the time that asks too stands
    // still.
    const test::still_ask_clock still;
    constexpr int entries = 10'000;
    constexpr auto per_ask = static_cast<int>(unv_node::rows_per_ask);
    static_assert(entries > 2 * per_ask);
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form_name(form));
        library_writer writer(form);
        for (int i = 0; i < entries; ++i)
            writer.add_entry({QStringLiteral("e%1.srs").arg(i, 5, 10, QLatin1Char('0')), {}});
        const auto nodes = static_cast<int64_t>(test::node_blocks(writer).size());
        const auto parser = collect(writer);
        std::vector<s_libentry> whole;
        parser->uf_parse(whole);
        ASSERT_EQ(whole.size(), std::size_t(entries));

        struct Case {
            int allowed;  // questions answered yes before the first no; -1 all
            int16_t rc;
            int rows;  // the rows written
        };
        // Asked before the first row; as the records are counted and as the
        // rows are made, every per_ask of them; at the end.
        constexpr int counting = entries / per_ask;
        constexpr std::size_t all_asks = 2 + 2 * counting;
        const Case cases[] = {
            {-1, 1, entries},                // told all
            {0, 0, 0},                       // stopped before the first node
            {2, 0, 0},                       // stopped while the records are counted
            {counting + 2, 0, 2 * per_ask},  // stopped among the rows
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.allowed);
            std::vector<std::pair<int64_t, int64_t>> told;
            std::vector<s_libentry> rows;
            const int16_t rc =
                parser->parse_rows_while_still_wanted(rows, [&](int64_t done, int64_t total) {
                    told.emplace_back(done, total);
                    return c.allowed < 0 || static_cast<int>(told.size()) <= c.allowed;
                });
            EXPECT_EQ(rc, c.rc);
            EXPECT_EQ(told.size(), c.allowed < 0 ? all_asks : std::size_t(c.allowed) + 1);
            // The nodes made into rows of all the nodes, none while the
            // records are counted, then growing; all of them at the end of a
            // whole making.
            for (std::size_t i = 0; i < told.size(); ++i) {
                EXPECT_EQ(told[i].second, nodes);
                if (c.rc == 1 && i + 1 == told.size()) {
                    EXPECT_EQ(told[i].first, nodes);
                } else {
                    EXPECT_LT(told[i].first, nodes);
                }
                if (i > std::size_t(counting)) {
                    EXPECT_GT(told[i].first, told[i - 1].first);
                } else {
                    EXPECT_EQ(told[i].first, 0);
                }
            }
            EXPECT_EQ(told.at(0).first, 0);
            ASSERT_EQ(rows.size(), std::size_t(c.rows));
            EXPECT_EQ(names_of(rows),
                      names_of(std::vector<s_libentry>(whole.begin(), whole.begin() + c.rows)));
            // Room for every row is made before the first: rows that grow
            // the array as they come are moved all at once, between two
            // questions, which holds a Cancel up for a large library.
            if (c.rows > 0) {
                EXPECT_EQ(rows.capacity(), std::size_t(entries));
            }
        }

        // The cross-reference's owners alike, asked after every thousand
        // owners but not before the first: a small library is never asked.
        for (const bool go_on : {true, false}) {
            SCOPED_TRACE(go_on ? "owners, told all" : "owners, stopped at the first question");
            int asked = 0;
            std::vector<s_xref_libentry> owners;
            const int32_t rc =
                parser->parse_owners_while_still_wanted(owners, [&](int64_t done, int64_t total) {
                    ++asked;
                    EXPECT_LT(done, total);
                    EXPECT_EQ(total, nodes);
                    return go_on;
                });
            EXPECT_EQ(rc, go_on ? nodes + 1 : 0);
            EXPECT_EQ(asked, go_on ? entries / per_ask : 1);
            ASSERT_EQ(owners.size(), go_on ? std::size_t(entries) : unv_node::rows_per_ask);
            for (std::size_t i = 0; i < owners.size(); ++i)
                EXPECT_EQ(owners[i].s_objectname, whole[i].s_objectname);
        }
    }
}

// The object list and the block owners read a node's records alike: one
// owner per row the list shows, of the same name, in the same order.
TEST(unv_node, ends_a_node_at_damaged_records_for_the_list_and_the_owners_alike) {
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        QStringList names;  // the rows and owners, in order
    };
    const QString b = "b.srw";
    const Case cases[] = {
        {"a sound node", [](library_writer&) {}, {"a.srw", "b.srw", "c.srw"}},
        {"a tag in other letter case ends the node",
         [&](library_writer& w) { w.set_entry_tag(b, "ent*"); },
         {"a.srw"}},
        // The length read as unsigned would take the name from the bytes
        // after the record.
        {"a negative name length writes the row and ends the node",
         [&](library_writer& w) { w.set_entry_field(b, entry_field::name_length, 0xFFF0); },
         {"a.srw", ""}},
        {"a zero name length writes the row and ends the node",
         [&](library_writer& w) { w.set_entry_field(b, entry_field::name_length, 0); },
         {"a.srw", ""}},
        // Read on at the name, the tag there would start one more row.
        {"a zero name length before a tag names nothing and ends the node",
         [&](library_writer& w) {
             w.set_entry_field(b, entry_field::name_length, 0);
             const int64_t name_at = w.entry_field_offset(entry_field::name);
             w.patch(
                 [name_at](const library_layout& l) { return l.entries.at(1).record + name_at; },
                 QByteArray("ENT*"));
         },
         {"a.srw", ""}},
        {"a name length past the node cuts the name and ends the node",
         [&](library_writer& w) { w.set_entry_field(b, entry_field::name_length, 0x7000); },
         {"a.srw", "b.srw"}},
    };
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer(form);
            for (const char* name : {"a.srw", "b.srw", "c.srw"})
                writer.add_entry({QString::fromUtf8(name), source_data(form, "x")});
            c.damage(writer);
            EXPECT_EQ(names_of(parse(writer)), c.names);
            std::vector<s_xref_libentry> owners;
            EXPECT_EQ(collect(writer)->uf_parse_xref(owners), 2);  // one node plus 1
            QStringList owner_names;
            for (const s_xref_libentry& owner : owners)
                owner_names << owner.s_objectname;
            EXPECT_EQ(owner_names, c.names);
        }
    }
}

TEST(unv_node, reads_odd_field_values) {
    const test::scoped_time_zone utc("UTC0");
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form_name(form));
        library_writer writer(form);
        writer.add_entry({"a.srw", source_data(form, "x"), QString(), 0, "    "});
        writer.add_entry({"b.srw", source_data(form, "x"), QString(), entry_time, "0600"});
        writer.set_entry_field("b.srw", entry_field::first_block, 0x80000400u);
        const auto rows = parse(writer);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].i_libversion, 0);         // blanks are no number
        EXPECT_FALSE(rows[0].dt_node.has_value());  // a time of 0
        EXPECT_EQ(rows[1].ul_offset, static_cast<int32_t>(0x80000400u));
        EXPECT_EQ(rows[1].s_offset, "80000400");
        EXPECT_EQ(rows[1].i_libversion, 600);
    }
}

TEST(unv_node, reads_bytes_after_the_last_entry_that_begin_with_a_tag) {
    library_writer writer(library_form::ansi);
    writer.add_entry({"a.srw", source_data(library_form::ansi, "x")});
    auto blocks = test::node_blocks(writer);
    // The filler after the one record ("a.srw" and its zero: 6 bytes).
    const qsizetype after = 32 + 24 + 6;
    QByteArray extra("ENT*0600", 8);
    extra += QByteArray(14, '\0');
    extra += QByteArray("\x03\x00z\x00\x00", 5);
    blocks[0].replace(after, extra.size(), extra);

    unv_node parser;
    parser.uf_first_block(blocks[0]);
    std::vector<s_libentry> rows;
    parser.uf_parse(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].s_objectname, "z");
    EXPECT_EQ(rows[1].s_objecttype, "Binary");
}

TEST(unv_node, joins_a_node_handed_over_in_pieces) {
    library_writer writer(library_form::unicode);
    for (int i = 0; i < 20; ++i)
        writer.add_entry({entry_name(i), source_data(library_form::unicode, "x")});
    const QByteArray block = test::node_blocks(writer)[0];

    unv_node_w pieces;
    pieces.uf_add_block(block.left(512));  // no node started: ignored
    for (qsizetype at = 0; at < block.size(); at += 512) {
        if (at == 0)
            pieces.uf_first_block(block.mid(at, 512));
        else
            pieces.uf_add_block(block.mid(at, 512));
    }
    EXPECT_EQ(pieces.uf_node_count(), 1);
    EXPECT_EQ(pieces.uf_node(1), block);
    std::vector<s_libentry> rows;
    pieces.uf_parse(rows);
    EXPECT_EQ(rows.size(), 20u);

    pieces.uf_reset();
    EXPECT_EQ(pieces.uf_node_count(), 0);
    std::vector<s_libentry> none(1);
    pieces.uf_parse(none);
    EXPECT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].s_objectname.isEmpty());
}

TEST(unv_node, maps_extensions_to_kinds_and_file_types) {
    struct Case {
        QString name, objecttype, filetype;
        int32_t code;
    };
    const Case cases[] = {
        {"w_main.srw", "Window", "Source", 13},
        {"w_main.win", "Window", "PCode", 113},
        {"d_list.dwo", "Datawindow", "DWO", 103},
        {"d_list.srd", "Datawindow", "Source", 3},
        {"ob.exe", "Executable", "Objectlist", 104},
        {"q_x.?", "Query", "PCode", 107},
        {"app.sra", "Application", "Source", 1},
        {"app.apl", "Application", "PCode", 101},
        {"app.pra", "Application", "Setup", 2},
        {"f.srf", "Function", "Source", 5},
        {"f.fun", "Function", "PCode", 105},
        {"m.srm", "Menu", "Source", 6},
        {"m.men", "Menu", "PCode", 106},
        {"q.srq", "Query", "Source", 7},
        {"p.srp", "Pipeline", "Source", 9},
        {"j.srj", "Project", "Source", 10},
        {"s.srs", "Structure", "Source", 11},
        {"s.str", "Structure", "PCode", 111},
        {"u.sru", "Userobject", "Source", 12},
        {"u.udo", "Userobject", "PCode", 112},
        {"x.srx", "Proxy", "Source", 0},
        {"x.xxy", "Proxy", "Binary", 0},
        {"a.prp", "PRPInfo", "Setup", 0},
        {"w_main.SRW", "Binary", "Binary", 0},   // letter case counts
        {"a.b.srd", "Datawindow", "Source", 3},  // the last "." decides
        {"srw", "Window", "Source", 13},         // no "." : the whole name
        {"readme", "Binary", "Binary", 0},
        {"w_main.", "Binary", "Binary", 0},  // empty extension
        {"pb_systemclasses.csv", "Binary", "Binary", 0},
        {"", "Binary", "Binary", 0},
    };
    const unv_node node;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString objecttype = "old", filetype = "old";
        EXPECT_EQ(node.uf_get_objecttypeinfo(c.name, objecttype, filetype), 0);
        EXPECT_EQ(objecttype, c.objecttype);
        EXPECT_EQ(filetype, c.filetype);
        EXPECT_EQ(node.uf_get_objecttype(c.name), c.code);
    }
}

TEST(unv_node, lists_entries_as_owners_after_those_already_there) {
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form_name(form));
        library_writer writer(form);
        writer.add_entry({"m_frame.men", compiled_class_data(333, 16559, 0, 0)});
        writer.add_entry({"w_s_filemon.win", compiled_class_data(333, 16517, 0, 0)});
        writer.add_entry({"x_empty.srs", QByteArray()});
        writer.set_entries_per_node(2);
        library_layout layout;
        const QByteArray file = writer.build(&layout);
        auto parser = parser_for(form);
        for (const QByteArray& block : test::node_blocks(file, layout))
            parser->uf_first_block(block);
        // An entry whose first block offset is 0 has no block.
        writer.set_entry_field("x_empty.srs", entry_field::first_block, 0);
        const QByteArray damaged = writer.build(&layout);
        auto damaged_parser = parser_for(form);
        for (const QByteArray& block : test::node_blocks(damaged, layout))
            damaged_parser->uf_first_block(block);

        std::vector<s_xref_libentry> owners(4);
        for (int i = 0; i < 4; ++i)
            owners[static_cast<std::size_t>(i)].i_objectid = i + 1;
        EXPECT_EQ(damaged_parser->uf_parse_xref(owners), 3);  // two nodes plus 1
        ASSERT_EQ(owners.size(), 7u);

        std::vector<s_libentry> rows;
        parser->uf_parse(rows);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(rows[i].s_objectname.toStdString());
            const s_xref_libentry& owner = owners[4 + i];
            EXPECT_EQ(owner.i_objectid, static_cast<int32_t>(5 + i));
            EXPECT_EQ(owner.s_objectname, rows[i].s_objectname);
            if (owner.s_objectname == "x_empty.srs")
                EXPECT_EQ(owner.l_first_block, 0);
            else
                EXPECT_EQ(owner.l_first_block, rows[i].ul_offset / 512 + 1);
        }
    }
    // No nodes: nothing appended, result 1.
    std::vector<s_xref_libentry> none;
    EXPECT_EQ(unv_node_w().uf_parse_xref(none), 1);
    EXPECT_TRUE(none.empty());
}

}  // namespace tarnvik
