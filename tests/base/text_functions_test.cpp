/*
 * Checks string helpers against literal inputs and expected answers, mostly at the borders of a
 * text or a number range. Positions count from 1, which leaves 0 free to mean that nothing was
 * found. The cuts and replacements use the same counting, so a position that a search finds can be
 * passed on to them. Unusable input gives an empty text or 0.
 */
#include <gtest/gtest.h>

#include "base/text_functions.h"

namespace tarnvik {

// The answer counts from the beginning of the text, not from start: in "abcabc" a search for "bc"
// from 3 passes over the match at 2 and gives 5. From 6 only "c" is left, so nothing is found.
TEST(text_functions, pos_finds_from_a_1_based_start) {
    struct Case {
        QString text, search;
        qsizetype start, expected;
    };
    const Case cases[] = {
        {"abcabc", "bc", 1, 2}, {"abcabc", "bc", 3, 5}, {"abcabc", "bc", 6, 0},
        {"abc", "c", 3, 3},     {"abc", "c", 4, 0},  // start past the end
        {"abc", "a", 0, 1},                          // below 1 counts as 1
        {"abc", "B", 1, 0},                          // case-sensitive
        {"abc", "", 1, 0},      {"", "a", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.text + "/" + c.search).toStdString());
        EXPECT_EQ(pos(c.text, c.search, c.start), c.expected);
    }
    EXPECT_EQ(last_pos(u"a.b.srw", u"."), 4);
    EXPECT_EQ(last_pos(u"name", u"."), 0);
    EXPECT_EQ(last_pos(u"name", u""), 0);
}

// Unlike pos, mid does not lift a start of 0 to 1 but gives an empty text. A length that runs past
// the end is cut down.
TEST(text_functions, cuts_stop_at_the_ends) {
    EXPECT_EQ(mid(u"abcdef", 2, 3), "bcd");
    EXPECT_EQ(mid(u"abcdef", 5, 10), "ef");
    EXPECT_EQ(mid(u"abcdef", 7, 1), "");
    EXPECT_EQ(mid(u"abcdef", 0, 2), "");
    EXPECT_EQ(mid(u"abcdef", 3, 0), "");
    EXPECT_EQ(mid(u"abcdef", 4), "def");
    EXPECT_EQ(left(u"abc", 2), "ab");
    EXPECT_EQ(left(u"abc", 9), "abc");
    EXPECT_EQ(left(u"abc", -1), "");
    EXPECT_EQ(right(u"abc", 2), "bc");
    EXPECT_EQ(right(u"abc", 0), "");
    EXPECT_EQ(right(u"abc", 5), "abc");
    EXPECT_EQ(replace(u"abcdef", 2, 3, u"XY"), "aXYef");
    // A start one past the end with nothing to remove appends.
    EXPECT_EQ(replace(u"abc", 4, 0, u"d"), "abcd");
}

TEST(text_functions, upper_maps_one_character_to_one_and_trim_takes_blanks) {
    EXPECT_EQ(upper(u"xANDyandz"), "XANDYANDZ");
    const QString sharp = QStringLiteral("stra\u00DFe");
    EXPECT_EQ(upper(sharp).size(), sharp.size());  // no "SS": positions stay
    EXPECT_EQ(upper(u"\u00E9t\u00E9"), QStringLiteral("\u00C9T\u00C9"));
    EXPECT_EQ(trim(u"  a b  "), "a b");
    EXPECT_EQ(trim(u"   "), "");
    EXPECT_EQ(trim(u"\ta\t"), "\ta\t");
}

// Letters after the first are lowered too, so "mEDIUM" becomes "Medium".
TEST(text_functions, wordcap_capitalises_each_run_of_letters_and_digits) {
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {QStringLiteral("mEDIUM gRAY"), QStringLiteral("Medium Gray")},
        // Anything but a letter or digit ends a word and stays as it is.
        {QStringLiteral("a.b/c_d\te"), QStringLiteral("A.B/C_D\tE")},
        {QStringLiteral("  two  blanks "), QStringLiteral("  Two  Blanks ")},
        {QStringLiteral("\u00FCBER \u00C4RGER"), QStringLiteral("\u00DCber \u00C4rger")},
        // A digit belongs to the word: the letters after it stay small.
        {QStringLiteral("x2Y 2ND"), QStringLiteral("X2y 2nd")},
        {QStringLiteral("7"), QStringLiteral("7")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(wordcap(c.text), c.expected);
    }
}

// One past the range gives 0, not a wrapped or clamped value: "32768" is 0 as a 16-bit integer but
// still 32768 as a long. Blanks around a number are accepted; letters after it spoil the whole
// text.
TEST(text_functions, integer_and_long_of_a_text_are_0_unless_it_is_a_number_of_that_size) {
    struct Case {
        const char* text;
        int16_t integer;
        int32_t long_value;
    };
    const Case cases[] = {
        {"42", 42, 42},
        {" -7 ", -7, -7},
        {"32767", 32767, 32767},
        {"32768", 0, 32768},
        {"-2147483648", 0, INT32_MIN},
        {"2147483648", 0, 0},
        {"12abc", 0, 0},
        {"", 0, 0},
        {"!", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(integer_of(QString::fromUtf8(c.text)), c.integer);
        EXPECT_EQ(long_of(QString::fromUtf8(c.text)), c.long_value);
    }
}

}  // namespace tarnvik
