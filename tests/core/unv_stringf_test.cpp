/*
 * Exercises the text functions of unv_stringf with ordinary, empty and null texts: replacing,
 * searching, taking tokens, splitting, counting and filling placeholders. Some tests run a table
 * of cases through one function, others call it step by step because each call works on what the
 * last one left. Functions that change an argument are checked twice, for the value returned and
 * for the state of the argument. Null, empty and not found are told apart, and which answer each
 * gives differs from function to function.
 */
#include <gtest/gtest.h>

#include "core/unv_stringf.h"

namespace tarnvik {

namespace {

// Null is a value of its own beside the empty text: uf_replace_all turns a null input into "",
// while of_format hands null back.
const nullable_string null_text = std::nullopt;

// Wraps the braced list in a call, whose parentheses keep the commas between the elements from
// splitting the arguments of EXPECT_EQ. An element may be null.
string_array strings(std::initializer_list<nullable_string> items) {
    return string_array(items);
}

}  // namespace

TEST(unv_stringf, replace_all_returns_a_new_text) {
    const unv_stringf f;
    struct Case {
        nullable_string input, search, replacement, expected;
    };
    // A null replacement matters only where the search text occurs: "a;b" becomes null, but "ab",
    // which has no ";", comes back as it was. A null search text leaves the input alone.
    const Case cases[] = {
        {"abc", ";", ",", "abc"},
        {";a;;b;", ";", ",", ",a,,b,"},  // at the start, side by side and at the end
        {"a b  c ", " ", "", "abc"},
        {"*abc*", "*", "%", "%abc%"},
        {"aaa", "a", "aa", "aaaaaa"},  // a replacement is never searched again
        {null_text, ";", ",", ""},     // a null input gives the empty text
        {"a;b", null_text, ",", "a;b"},
        {"a;b", ";", null_text, null_text},
        {"ab", ";", null_text, "ab"},
        {"ab", "", "x", "ab"},  // an empty search text finds nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.value_or("<null>").toStdString());
        nullable_string input = c.input;
        EXPECT_EQ(f.uf_replace_all(input, c.search, c.replacement), c.expected);
        // The caller's text must survive the call; uf_replace, tested next, writes to it instead.
        EXPECT_EQ(input, c.input);
    }
}

TEST(unv_stringf, replace_changes_in_place_and_counts) {
    const unv_stringf f;
    struct Case {
        nullable_string text, search, replacement;
        int16_t count;
        nullable_string after;
    };
    // The count separates two ways of changing nothing: 0 means that the search ran and found
    // nothing, -1 that the text or the search text was empty or null, or the replacement null. An
    // empty replacement is valid and deletes: "a;b;c" gives 2 and "abc".
    const Case cases[] = {
        {"aaa", "a", "aa", 3, "aaaaaa"},      {"a;b;c", ";", "", 2, "abc"},
        {"abc", ";", ",", 0, "abc"},          {"", ";", ",", -1, ""},
        {null_text, ";", ",", -1, null_text}, {"abc", "", ",", -1, "abc"},
        {"abc", null_text, ",", -1, "abc"},   {"a;c", ";", null_text, -1, "a;c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>").toStdString());
        nullable_string text = c.text;
        EXPECT_EQ(f.uf_replace(text, c.search, c.replacement), c.count);
        EXPECT_EQ(text, c.after);
    }
}

TEST(unv_stringf, rpos_finds_the_last_occurrence_at_or_after_the_start) {
    const unv_stringf f;
    struct Case {
        nullable_string text, search;
        std::optional<int32_t> start;
        int32_t expected;
    };
    // Positions count from 1. "aa" occurs in "aaa" at 1 and 2, so the last one is 2, and a start
    // of 0 or -5 searches the whole text. A start past the end gives -1, but an empty or null
    // argument gives 0, the same as not found.
    const Case cases[] = {
        {"aaa", "aa", 1, 2},    {"aaa", "aa", 0, 2},
        {"aaa", "aa", -5, 2},   {"abca", "a", 4, 4},
        {"abcb", "bc", 4, 0},  // only an occurrence from the last character
        {"aaa", "aa", 4, -1},  // start past the end
        {"aaa", "", 1, 0},      {"", "a", 1, 0},
        {null_text, "a", 1, 0}, {"aaa", "a", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<null>").toStdString());
        EXPECT_EQ(f.uf_rpos(c.text, c.search, c.start), c.expected);
    }
}

TEST(unv_stringf, exists_compares_exactly) {
    const unv_stringf f;
    EXPECT_FALSE(f.uf_exists({}, QString("a")));
    EXPECT_TRUE(f.uf_exists(strings({"ue_open", "ue_close"}), QString("ue_close")));
    EXPECT_FALSE(f.uf_exists(strings({"UE_CLOSE"}), QString("ue_close")));
    // Null matches nothing, not even a null search text, and the answer is still false rather than
    // null.
    EXPECT_FALSE(f.uf_exists(strings({null_text}), null_text));
    EXPECT_FALSE(f.uf_exists(strings({null_text, "a"}), QString("b")));
}

TEST(unv_stringf, gettoken_walks_a_text_token_by_token) {
    const unv_stringf f;
    // The source is consumed: each call cuts off the token and the separator behind it. Without a
    // separator left, the whole rest is the token and the source becomes empty, so a loop has to
    // end on the empty source, not on an empty token.
    nullable_string source = QString("one two three");
    EXPECT_EQ(f.of_gettoken(source, QString(" ")), "one");
    EXPECT_EQ(source, "two three");
    EXPECT_EQ(f.of_gettoken(source, QString(" ")), "two");
    EXPECT_EQ(source, "three");
    EXPECT_EQ(f.of_gettoken(source, QString(" ")), "three");
    EXPECT_EQ(source, "");
    EXPECT_EQ(f.of_gettoken(source, QString(" ")), "");
    EXPECT_EQ(source, "");

    source = QString("--a--b");
    EXPECT_EQ(f.of_gettoken(source, QString("--")), "");  // a separator at position 1
    EXPECT_EQ(source, "a--b");
    source = QString("a;");
    EXPECT_EQ(f.of_gettoken(source, QString(";")), "a");
    EXPECT_EQ(source, "");

    source = null_text;
    EXPECT_EQ(f.of_gettoken(source, QString(" ")), null_text);
    EXPECT_EQ(source, null_text);
    // A null separator costs the caller the source as well: both the token and the source become
    // null.
    source = QString("a b");
    EXPECT_EQ(f.of_gettoken(source, null_text), null_text);
    EXPECT_EQ(source, null_text);
}

TEST(unv_stringf, explode_splits_in_any_letter_case) {
    const unv_stringf f;
    struct Case {
        nullable_string source, separator;
        std::optional<int32_t> count;
        string_array elements;
    };
    // A source of blanks alone counts as empty and gives 0, yet blanks around an element are kept,
    // as in " a ". A null source or separator gives a null count, which is not the same as 0.
    const Case cases[] = {
        {"a;;b;", ";", 3, strings({"a", "", "b"})},  // a trailing separator adds nothing
        {";a", ";", 2, strings({"", "a"})},
        {"   ", ";", 0, {}},
        {"", ";", 0, {}},
        {"abc", ";", 1, strings({"abc"})},
        {"xANDyandz", "and", 3, strings({"x", "y", "z"})},
        {" a , b ", ",", 2, strings({" a ", " b "})},
        {"event:ue_open;subscribe:ue_x", ";", 2, strings({"event:ue_open", "subscribe:ue_x"})},
        {null_text, ";", std::nullopt, {}},
        {"a;b", null_text, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.value_or("<null>").toStdString());
        // Both functions must give the same count and the same elements, each into an array that
        // starts empty.
        string_array explode, parse;
        EXPECT_EQ(f.of_explode(c.source, c.separator, explode), c.count);
        EXPECT_EQ(explode, c.elements);
        EXPECT_EQ(f.of_parsetoarray(c.source, c.separator, parse), c.count);
        EXPECT_EQ(parse, c.elements);
    }
}

TEST(unv_stringf, explode_overwrites_from_the_first_element_and_keeps_the_rest) {
    const unv_stringf f;
    // Only the elements found are written: "a,b" replaces the first two of five and the old 3, 4
    // and 5 stay. A caller that reuses an array must go by the returned count, not by the array's
    // size.
    string_array array = strings({"1", "2", "3", "4", "5"});
    EXPECT_EQ(f.of_explode(QString("a,b"), QString(","), array), 2);
    EXPECT_EQ(array, strings({"a", "b", "3", "4", "5"}));
    string_array untouched = strings({"x"});
    EXPECT_EQ(f.of_explode(QString("  "), QString(","), untouched), 0);
    EXPECT_EQ(f.of_explode(null_text, QString(","), untouched), std::nullopt);
    EXPECT_EQ(untouched, strings({"x"}));
}

TEST(unv_stringf, substr_count_counts_overlapping_occurrences) {
    const unv_stringf f;
    // The search moves on by one character after a hit, so "aa" is found in "aaaa" at 1, 2 and 3.
    EXPECT_EQ(f.of_substr_count(QString("aaaa"), QString("aa")), 3);
    EXPECT_EQ(f.of_substr_count(QString("a\nb\n"), QString("\n")), 2);
    EXPECT_EQ(f.of_substr_count(QString("abc"), QString("x")), 0);
    EXPECT_EQ(f.of_substr_count(null_text, QString("x")), 0);
    EXPECT_EQ(f.of_substr_count(QString("abc"), QString("")), 0);
}

TEST(unv_stringf, format_fills_numbered_placeholders_in_order) {
    const unv_stringf f;
    // Placeholder n takes the nth value wherever it stands, so {1} is filled at both ends of the
    // template.
    const QString sort_template = "t({1}) x={2} y={3} w={4} h={5} again {1}";
    EXPECT_EQ(f.of_format(sort_template, strings({"a", "1", "2", "3", "4"})),
              "t(a) x=1 y=2 w=3 h=4 again a");
    EXPECT_EQ(f.of_format(sort_template, {}), sort_template);
    // A null value leaves its placeholder standing, and the values after it are still filled in.
    EXPECT_EQ(f.of_format(QString("{1}-{2}"), strings({null_text, "b"})), "{1}-b");
    // A value for 1 that holds the placeholder of 2 has it filled; a value
    // never gets its own or an earlier placeholder filled.
    EXPECT_EQ(f.of_format(QString("{1}"), strings({"<{2}>", "two"})), "<two>");
    EXPECT_EQ(f.of_format(QString("{2}"), strings({"one", "{1}"})), "{1}");
    EXPECT_EQ(f.of_format(QString("{3}"), strings({"a"})), "{3}");
    EXPECT_EQ(f.of_format(QString(""), strings({"a"})), "");
    EXPECT_EQ(f.of_format(null_text, strings({"a"})), null_text);
}

}  // namespace tarnvik
