/*
 * Tests the parser for two kinds of library data: check-out records and source control pairs. Both
 * are runs of zero-terminated texts, so the cases concentrate on where a text, a record or the
 * whole parse ends, with cut, empty and null data among them. The ANSI and the Unicode parser
 * share one base type and are called through it: check-out data must read the same in both, while
 * the pairs follow the library's form. Parsed elements are appended to the caller's vector, and
 * the return value is 1, or -1 for null data.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/unv_library_info.h"
#include "core/unv_library_info_w.h"
#include "support/library_writer/library_payloads.h"

namespace tarnvik {

namespace {

// Takes the length explicitly because the data contains zero bytes, at which a QByteArray made
// from the literal alone would stop.
QByteArray bytes(const char* text, qsizetype n) {
    return QByteArray(text, n);
}

}  // namespace

TEST(unv_library_info, tells_source_control_data_by_its_tag) {
    const unv_library_info parser;
    struct Case {
        std::optional<QByteArray> data;
        int16_t type;
    };
    // The tag has to stand at the very start, in capitals and with its asterisk. Null and empty
    // data both give type 0 and are not errors here.
    const Case cases[] = {
        {std::nullopt, 0},        {QByteArray(), 0},        {QByteArray("SCC"), 0},
        {QByteArray("SCC*"), 1},  {QByteArray("SCC*x"), 1}, {QByteArray("scc*x"), 0},
        {QByteArray("xSCC*"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data ? c.data->toStdString() : "null");
        EXPECT_EQ(parser.uf_getscctype(c.data), c.type);
    }
}

TEST(unv_library_info, splits_check_out_records_until_an_empty_object_name) {
    struct Case {
        const char* name;
        QByteArray data;
        std::vector<std::array<QString, 4>> records;
    };
    // A record is three zero-terminated texts and one state byte without a terminator. In the
    // first full case the record takes 21 of the 22 bytes; the zero byte left over leaves no
    // object name and adds no record. An empty object name also drops whatever follows it, here
    // the texts of w_b, whereas an empty library text does not stop the parse.
    const Case cases[] = {
        {"empty data", QByteArray(), {}},
        {"one record, then a zero byte",
         bytes("lib.pbl\0w_main\0anna\0o\0", 22),
         {{"lib.pbl", "w_main", "anna", "o"}}},
        {"an empty library text still makes a record",
         bytes("\0w_main\0anna\0o", 14),
         {{"", "w_main", "anna", "o"}}},
        {"a zero byte where an object name begins ends the parse",
         bytes("a.pbl\0w_a\0u\0o"
               "b.pbl\0\0w_b\0u\0o",
               27),
         {{"a.pbl", "w_a", "u", "o"}}},
        {"a state byte of zero is the empty text", bytes("a\0b\0c\0\0", 7), {{"a", "b", "c", ""}}},
        {"a record cut after its object name", bytes("a\0b", 3), {{"a", "b", "", ""}}},
        {"two records back to back",
         checkout_records({{"x.pbl", "w_one", "ann", 'o'}, {"y.pbl", "d_two", "bob", 'r'}}),
         {{"x.pbl", "w_one", "ann", "o"}, {"y.pbl", "d_two", "bob", "r"}}},
        {"Windows-1252 texts",
         bytes("\xe9.pbl\0w_\x80\0u\0o", 14),
         {{QStringLiteral("é.pbl"), QStringLiteral("w_€"), "u", "o"}}},
    };
    // The check-out form is single-byte text in both library forms.
    const unv_library_info ansi;
    const unv_library_info_w unicode;
    // The cast gives both list elements the same pointer type, without which the type of the
    // braced list could not be deduced.
    for (const unv_library_info* parser : {&ansi, static_cast<const unv_library_info*>(&unicode)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<s_object_info> records;
            EXPECT_EQ(parser->uf_parse(c.data, records), 1);
            ASSERT_EQ(records.size(), c.records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].s_library, c.records[i][0]);
                EXPECT_EQ(records[i].s_objectname, c.records[i][1]);
                EXPECT_EQ(records[i].s_username, c.records[i][2]);
                EXPECT_EQ(records[i].c_info, c.records[i][3]);
            }
        }
    }
}

TEST(unv_library_info, appends_after_existing_elements_and_refuses_null_data) {
    const unv_library_info parser;
    // The existing element shows that the parser neither clears the vector nor overwrites what is
    // in it, even when it refuses the data.
    std::vector<s_object_info> records{{"old", "old", "old", "x"}};
    EXPECT_EQ(parser.uf_parse(std::nullopt, records), -1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(parser.uf_parse(bytes("l\0o\0u\0s", 7), records), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].s_library, "old");
    EXPECT_EQ(records[1].s_objectname, "o");

    std::vector<s_scc_info> pairs{{"old", "1"}};
    EXPECT_EQ(parser.uf_parse_scc(std::nullopt, pairs), -1);
    EXPECT_EQ(unv_library_info_w().uf_parse_scc(std::nullopt, pairs), -1);
    ASSERT_EQ(pairs.size(), 1u);
    // The literal is split after the zero byte because "\01" would be read as a single octal
    // escape, a byte of value 1, instead of a zero byte and the digit 1.
    EXPECT_EQ(parser.uf_parse_scc(bytes("SCC*A\0"
                                        "1\0",
                                        8),
                                  pairs),
              1);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].s_objectname, "A");
}

TEST(unv_library_info, reads_source_control_pairs_in_the_library_form) {
    struct Case {
        const char* name;
        bool unicode;
        QByteArray data;
        std::vector<std::pair<QString, QString>> pairs;
    };
    // The tag is four single bytes in both forms, and pairs of texts follow it. One zero byte left
    // over is not enough for a pair, but two make one with both texts empty. In the last case
    // "A\0" is one UTF-16 character and the lone "B" is half of another, so it is dropped and the
    // version stays empty.
    const Case cases[] = {
        {"tag only", false, "SCC*", {}},
        {"tag only, Unicode", true, "SCC*", {}},
        {"one pair",
         false,
         bytes("SCC*A\0"
               "1\0",
               8),
         {{"A", "1"}}},
        {"one more zero byte: still one pair",
         false,
         bytes("SCC*A\0"
               "1\0\0",
               9),
         {{"A", "1"}}},
        {"two more zero bytes: an empty pair",
         false,
         bytes("SCC*A\0"
               "1\0\0\0",
               10),
         {{"A", "1"}, {"", ""}}},
        {"a version without its zero byte",
         false,
         bytes("SCC*A\0"
               "12",
               8),
         {{"A", "12"}}},
        {"Unicode pairs",
         true,
         scc_records(library_form::unicode,
                     {{"w_main.srw", "1.2"}, {QStringLiteral("d_é.srd"), "7"}}),
         {{"w_main.srw", "1.2"}, {QStringLiteral("d_é.srd"), "7"}}},
        {"ANSI pairs written by the library writer",
         false,
         scc_records(library_form::ansi, {{"w_main.srw", "1.2"}, {"n_x.sru", ""}}),
         {{"w_main.srw", "1.2"}, {"n_x.sru", ""}}},
        {"Unicode text cut in an odd byte", true, bytes("SCC*A\0B", 7), {{"A", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unv_library_info ansi;
        const unv_library_info_w unicode;
        // Both operands are lvalues, so the reference binds to the chosen parser itself and no
        // base-class copy is made; the Unicode parser keeps its own behaviour.
        const unv_library_info& parser = c.unicode ? unicode : ansi;
        std::vector<s_scc_info> pairs;
        EXPECT_EQ(parser.uf_parse_scc(c.data, pairs), 1);
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].s_objectname, c.pairs[i].first);
            EXPECT_EQ(pairs[i].s_version, c.pairs[i].second);
        }
    }
}

TEST(unv_library_info, finds_a_character_from_a_position) {
    const unv_library_info parser;
    // The zero byte inside the data must not end the search: the second "b" lies behind it.
    const QByteArray data = bytes("ab\0cb", 5);
    struct Case {
        std::optional<QChar> c;
        std::optional<int32_t> from;
        int32_t pos;
    };
    // Positions count from 1, and the search includes the starting position. From 3 the next "b"
    // is the fifth byte, and from 5 it is still found. Failure is -1 and not 0, whether the
    // character is absent, the start lies past the end or an argument is missing.
    const Case cases[] = {
        {QChar('b'), 1, 2},   {QChar('b'), 3, 5},    {QChar('b'), 5, 5},  // the last byte only
        {QChar('b'), 6, -1},                                              // past the end
        {QChar(u'\0'), 1, 3},                                             // the zero byte
        {QChar('x'), 1, -1},  {std::nullopt, 1, -1}, {QChar('b'), std::nullopt, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(parser.uf_pos(data, c.c, c.from), c.pos);
    }
    EXPECT_EQ(parser.uf_pos(std::nullopt, QChar('a'), 1), -1);
}

}  // namespace tarnvik
