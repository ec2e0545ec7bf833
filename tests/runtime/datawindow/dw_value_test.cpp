/*
 * Checks how cell values get in and out of their column types: a type is read from its syntax, a
 * text is read into a value of that type, and values are coerced, ordered and compared. Three
 * outcomes must stay apart: a value, a null value, and no result at all when the input does not
 * fit. Conversions are checked mainly through dw_value_text, so the tests fix the written form
 * along with the reading.
 */
#include "runtime/datawindow/dw_value.h"

#include <gtest/gtest.h>

using namespace tarnvik;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

}  // namespace

TEST(dw_value, column_types_read_from_their_syntax) {
    struct Case {
        QString text;
        bool known;
        dw_type type;
        int32_t length;
    };
    // The length is the number in parentheses, or 0 for a type without one. In the refused rows
    // the type and length are fillers that are not compared.
    const Case cases[] = {
        {"char(25)", true, dw_type::string, 25}, {"CHAR( 8 )", true, dw_type::string, 8},
        {"long", true, dw_type::long_, 0},       {"ulong", true, dw_type::ulong, 0},
        {"number", true, dw_type::number, 0},    {"decimal(2)", true, dw_type::decimal, 2},
        {"date", true, dw_type::date, 0},        {"datetime", true, dw_type::datetime, 0},
        {"time", true, dw_type::time, 0},        {"blob", false, dw_type::string, 0},
        {"", false, dw_type::string, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.text));
        const auto t = dw_column_type::parse(c.text);
        ASSERT_EQ(t.has_value(), c.known);
        if (t) {
            EXPECT_EQ(t->type, c.type);
            EXPECT_EQ(t->length, c.length);
        }
    }
}

TEST(dw_value, texts_read_into_each_column_type_and_back) {
    struct Case {
        QString text;
        dw_type type;
        bool fits;
        QString written;  // dw_value_text of the result
    };
    // A whole number may carry a zero fraction, so 12.0 gives 12, while 12.5 is refused and not
    // rounded. A ulong ends at 4294967295; one more, or -1, is refused instead of wrapping. A date
    // alone becomes midnight in a datetime.
    const Case cases[] = {
        {"42", dw_type::long_, true, "42"},
        {" -7 ", dw_type::long_, true, "-7"},
        {"12.0", dw_type::long_, true, "12"},
        {"12.5", dw_type::long_, false, ""},
        {"abc", dw_type::long_, false, ""},
        {"4294967295", dw_type::ulong, true, "4294967295"},
        {"4294967296", dw_type::ulong, false, ""},
        {"-1", dw_type::ulong, false, ""},
        {"2.5", dw_type::number, true, "2.5"},
        {"1e3", dw_type::decimal, true, "1000"},
        {"2024-02-29", dw_type::date, true, "2024-02-29"},
        {"2023-02-29", dw_type::date, false, ""},
        {"2024-01-02 03:04:05", dw_type::datetime, true, "2024-01-02 03:04:05"},
        {"2024-01-02T03:04:05", dw_type::datetime, true, "2024-01-02 03:04:05"},
        {"2024-01-02", dw_type::datetime, true, "2024-01-02 00:00:00"},
        {"2024-01-02 03:04:05.123456", dw_type::datetime, true, "2024-01-02 03:04:05.123"},
        {"03:04:05", dw_type::time, true, "03:04:05"},
        {"3:04", dw_type::time, true, "03:04:00"},
        {"25:00:00", dw_type::time, false, ""},
        {"", dw_type::long_, true, ""},  // empty is null
        {"", dw_type::string, true, ""},
        {" x ", dw_type::string, true, " x "},  // texts keep their blanks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.text));
        const auto v = dw_value_from_text(c.text, c.type);
        // An empty text counts as fitting: the result is present and holds null, which is written
        // as an empty text.
        ASSERT_EQ(v.has_value(), c.fits);
        if (v) {
            EXPECT_EQ(s(dw_value_text(*v)), s(c.written));
        }
    }
}

TEST(dw_value, values_convert_between_column_types_or_refuse) {
    EXPECT_EQ(s(dw_value_text(*dw_coerce(int64_t(3), dw_type::number))), "3");
    // Coercing a number rounds it, although a text with a fraction such as 12.5 is refused for the
    // same type.
    EXPECT_EQ(s(dw_value_text(*dw_coerce(2.6, dw_type::long_))), "3");
    EXPECT_EQ(s(dw_value_text(*dw_coerce(QDate(2024, 1, 2), dw_type::datetime))),
              "2024-01-02 00:00:00");
    EXPECT_EQ(s(dw_value_text(*dw_coerce(int64_t(5), dw_type::string))), "5");
    EXPECT_FALSE(dw_coerce(int64_t(-5), dw_type::ulong));
    EXPECT_FALSE(dw_coerce(QString("x"), dw_type::date));
    EXPECT_FALSE(dw_coerce(QTime(1, 2), dw_type::long_));
    // Null converts to null: the result is present, unlike in the three refusals above.
    EXPECT_TRUE(dw_is_null(*dw_coerce(dw_value(), dw_type::date)));
}

TEST(dw_value, order_and_equality) {
    EXPECT_LT(dw_compare(dw_value(), int64_t(-100)), 0);  // null first
    EXPECT_EQ(dw_compare(dw_value(), dw_value()), 0);
    EXPECT_EQ(dw_compare(int64_t(2), 2.0), 0);  // numbers by value
    // Compared as numbers across the two types; as texts, 9 would come after 10.5.
    EXPECT_LT(dw_compare(int64_t(9), 10.5), 0);
    // Together with the next line this fixes the order a, B, b: the letter decides first, and case
    // only breaks a tie, upper before lower. Plain character codes would give B, a, b.
    EXPECT_LT(dw_compare(QString("a"), QString("B")), 0);  // letter case second
    EXPECT_LT(dw_compare(QString("B"), QString("b")), 0);
    // dw_compare gives 0 for the same pair, so neither function can replace the other where nulls
    // occur.
    EXPECT_FALSE(dw_equal(dw_value(), dw_value()));  // null equals nothing
    EXPECT_FALSE(dw_equal(QString("a"), QString("A")));
    EXPECT_TRUE(dw_equal(int64_t(1), 1.0));
}

// Import reads every field as a view into the text: each case is read from a
// slice of a longer text (digits and blanks around it that are not part of
// it) and from a string of its own, with the same result.
TEST(dw_value, views_read_into_each_column_type) {
    struct Case {
        const char* text;
        dw_type type;
        bool fits;
        const char* written;  // dw_value_text of the result
    };
    // The largest long must come through digit for digit; by way of a double it would become
    // 9223372036854775808. 1e400 is beyond a double and is refused, not kept as infinity. With the
    // year last the month comes first, so 3/5/2024 is 5 March. On the 12-hour clock PM adds 12
    // except to 12 itself, so 1:05:09 PM is 13:05:09, and 12 AM is hour 0; hours 0 and 13 are
    // refused.
    const Case cases[] = {
        // Integers: signs, blanks around, whole numbers with a fraction, ranges.
        {"-42", dw_type::long_, true, "-42"},
        {"+7", dw_type::long_, true, "7"},
        {" \t0012 ", dw_type::long_, true, "12"},
        {"12.0", dw_type::long_, true, "12"},
        {"1e3", dw_type::long_, true, "1000"},
        {"9223372036854775807", dw_type::long_, true, "9223372036854775807"},
        {"12.5", dw_type::long_, false, ""},
        {"1 2", dw_type::long_, false, ""},
        {"0x10", dw_type::long_, false, ""},
        {"4294967295", dw_type::ulong, true, "4294967295"},
        {"4294967296", dw_type::ulong, false, ""},
        {"-1", dw_type::ulong, false, ""},
        // Numbers.
        {" -0.125 ", dw_type::number, true, "-0.125"},
        {"1.5E+3", dw_type::number, true, "1500"},
        {"2.5e-3", dw_type::decimal, true, "0.0025"},
        {".5", dw_type::number, true, "0.5"},
        {"1e400", dw_type::number, false, ""},
        {"1,5", dw_type::number, false, ""},
        // Dates.
        {"2024-03-05", dw_type::date, true, "2024-03-05"},
        {"2024/03/05", dw_type::date, true, "2024-03-05"},
        {"3/5/2024", dw_type::date, true, "2024-03-05"},
        {"2024-03-05 13:05:09", dw_type::date, true, "2024-03-05"},
        {"2024-02-30", dw_type::date, false, ""},
        // Times on the 24-hour clock, fractions of any length.
        {"13:05:09", dw_type::time, true, "13:05:09"},
        {"1:05", dw_type::time, true, "01:05:00"},
        {"10:00:01.25", dw_type::time, true, "10:00:01.250"},
        {"10:00:01.1234567", dw_type::time, true, "10:00:01.123"},
        {"24:00:00", dw_type::time, false, ""},
        {"10:61:00", dw_type::time, false, ""},
        // Times on the 12-hour clock.
        {"1:05:09 PM", dw_type::time, true, "13:05:09"},
        {"01:05:09 pm", dw_type::time, true, "13:05:09"},
        {"1:05:09 am", dw_type::time, true, "01:05:09"},
        {"12:00:00 AM", dw_type::time, true, "00:00:00"},
        {"12:30:00 PM", dw_type::time, true, "12:30:00"},
        {"11:59 PM", dw_type::time, true, "23:59:00"},
        {"1:05:09.123 PM", dw_type::time, true, "13:05:09.123"},
        {"1:05:09.1234567 PM", dw_type::time, true, "13:05:09.123"},
        {"1:05:09.5PM", dw_type::time, true, "13:05:09.500"},
        {"13:00:00 PM", dw_type::time, false, ""},
        {"0:10:00 AM", dw_type::time, false, ""},
        {"1:05:09 XM", dw_type::time, false, ""},
        {"PM", dw_type::time, false, ""},
        {"2024-03-05 1:05:09 PM", dw_type::time, true, "13:05:09"},
        // Date-times.
        {"2024-03-05 13:05:09", dw_type::datetime, true, "2024-03-05 13:05:09"},
        {"2024-03-05T13:05:09.5", dw_type::datetime, true, "2024-03-05 13:05:09.500"},
        {"2024-03-05 1:05:09 PM", dw_type::datetime, true, "2024-03-05 13:05:09"},
        {"2024-03-05 12:00:00.25 am", dw_type::datetime, true, "2024-03-05 00:00:00.250"},
        {"2024-03-05", dw_type::datetime, true, "2024-03-05 00:00:00"},
        {"2024-03-05 13:00:00 PM", dw_type::datetime, false, ""},
        {"2024-03-05 x", dw_type::datetime, false, ""},
        // Blanks alone are null; texts keep theirs.
        {"  ", dw_type::time, true, ""},
        {" a b ", dw_type::string, true, " a b "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // For 1:05 the longer text is 9 1:05 9, and the slice skips the first two characters. A
        // reader that runs past the end of its view would meet the last 9 and give another result.
        const QString around = QStringLiteral("9 ") + text + QStringLiteral(" 9");
        const auto from_slice =
            dw_value_from_text(QStringView(around).sliced(2, text.size()), c.type);
        const auto from_string = dw_value_from_text(text, c.type);
        ASSERT_EQ(from_slice.has_value(), c.fits);
        ASSERT_EQ(from_string.has_value(), c.fits);
        if (c.fits) {
            EXPECT_EQ(s(dw_value_text(*from_slice)), c.written);
            EXPECT_EQ(s(dw_value_text(*from_string)), c.written);
            // Equal texts can hide a difference: 12 is written the same from an integer and from a
            // double. The index tells which kind of value is held.
            EXPECT_EQ(from_slice->index(), from_string->index());
        }
    }
}
