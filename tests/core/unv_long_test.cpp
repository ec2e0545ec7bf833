/*
 * Checks unv_long, which holds one 32-bit value and shows it as signed, as unsigned decimal text,
 * as hexadecimal text, as four characters or from four bytes of a blob. Each test sets the value
 * through one form and reads it back through others, so the forms must agree on the same bits. The
 * last two tests use a const object and convert dates to and from s_filetime and s_systemtime.
 * Refused input must leave both the held value and the caller's output untouched.
 */
#include <gtest/gtest.h>

#include "core/unv_long.h"

namespace tarnvik {

TEST(unv_long, hexadecimal_text_has_eight_upper_case_digits) {
    struct Case {
        uint32_t value;
        QString hex, decimal;
        int32_t as_long;
    };
    // The last two rows have the top bit set: 4294967295 reads as 4294967295 - 2^32 = -1 when
    // signed, yet stays unsigned in the decimal text. The lowest value is written as a subtraction
    // because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {0, "00000000", "0", 0},
        {26, "0000001A", "26", 26},
        {4294967295u, "FFFFFFFF", "4294967295", -1},
        {2147483648u, "80000000", "2147483648", -2147483647 - 1},
    };
    unv_long value;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex.toStdString());
        value.uf_set(c.value);
        EXPECT_EQ(value.uf_get_hexstring(), c.hex);
        EXPECT_EQ(value.uf_get_string(), c.decimal);
        EXPECT_EQ(value.uf_get_long(), c.as_long);
    }
}

TEST(unv_long, reading_hexadecimal_text_takes_its_first_eight_characters) {
    struct Case {
        QString text;
        bool accepted;
        int32_t value;  // uf_get_long afterwards; 7 is the value set before
    };
    // The refused characters sit at the edges of the digit ranges: ':' follows '9', '@' precedes
    // 'A' and 'G' follows 'F', so a range check that is off by one fails here.
    const Case cases[] = {
        {"0000001A", true, 26},
        {"FFFFFFFF", true, -1},
        {"0000001A99", true, 26},    // characters after the eighth are not looked at,
        {"00000200   ", true, 512},  // so eight digits typed with blanks behind them read
        {"0000001a", false, 7},      // lower case refused
        {"1A", false, 7},            // fewer than eight characters refused
        {"", false, 7},
        {"G0000000", false, 7},
        {"0000:000", false, 7},
        {"000@0000", false, 7},
        {" 000001A", false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A fresh object per row keeps an accepted value from leaking into the next row.
        unv_long value;
        value.uf_set(7);
        EXPECT_EQ(value.uf_set_from_hex(c.text), c.accepted);
        EXPECT_EQ(value.uf_get_long(), c.value);
    }
    unv_long value;
    ASSERT_TRUE(value.uf_set_from_hex("FFFFFFFF"));
    EXPECT_EQ(value.uf_get_string(), "4294967295");
}

TEST(unv_long, character_form_puts_the_first_character_highest) {
    unv_long value;
    EXPECT_EQ(value.uf_set(std::array<QChar, 4>{u'D', u'A', u'T', u'*'}), 0x4441542Au);
    EXPECT_EQ(value.uf_get_hexstring(), "4441542A");
    std::array<QChar, 4> back;
    value.uf_put_to_char(back);
    EXPECT_EQ(back, (std::array<QChar, 4>{u'D', u'A', u'T', u'*'}));
    // Codes are added, so one above 255 carries into the next byte.
    EXPECT_EQ(value.uf_set(std::array<QChar, 4>{QChar(65), QChar(65), QChar(65), QChar(256)}),
              0x41414200u);
}

TEST(unv_long, byte_form_reads_four_bytes_least_significant_first) {
    unv_long value;
    EXPECT_EQ(value.uf_set_reverse_from_blob(QByteArray("\x2A\x54\x41\x44", 4), 1), 0x4441542A);
    EXPECT_EQ(value.uf_set_reverse_from_blob(QByteArray("\xFF\xFF\xFF\xFF", 4), 1), -1);
    EXPECT_EQ(value.uf_get_string(), "4294967295");
    // The start position counts from 1, so 5 skips "abcd" and the trailing "zz" is ignored.
    EXPECT_EQ(value.uf_set_reverse_from_blob(QByteArray("abcd\x2A\x54\x41\x44zz", 10), 5),
              0x4441542A);
    // Bytes the blob does not hold count as 0; nothing is read outside it.
    EXPECT_EQ(value.uf_set_reverse_from_blob(QByteArray("\x01\x02", 2), 1), 0x0201);
    EXPECT_EQ(value.uf_set_reverse_from_blob(QByteArray("\x01\x02", 2), 3), 0);
    // A start before the first byte gives 0 as a whole; treating just the missing byte as 0 would
    // give 0x020100.
    EXPECT_EQ(value.uf_set_reverse_from_blob(QByteArray("\x01\x02", 2), 0), 0);
}

TEST(unv_long, hexadecimal_digits) {
    unv_long value;
    QChar c(u'x');
    EXPECT_EQ(value.uf_byte_to_char(0, c), 1);
    EXPECT_EQ(c, u'0');
    EXPECT_EQ(value.uf_byte_to_char(15, c), 1);
    EXPECT_EQ(c, u'F');
    EXPECT_EQ(value.uf_byte_to_char(16, c), -1);
    EXPECT_EQ(value.uf_byte_to_char(-1, c), -1);
    // Both refusals above left the character from the last success in place.
    EXPECT_EQ(c, u'F');
    EXPECT_EQ(value.uf_init_timezoneinformation(), 1);
}

TEST(unv_long, date_and_time_pass_through_filetime_unshifted) {
    const unv_long value;
    s_filetime ft;
    ASSERT_EQ(value.of_convertpbdatetimetofile(QDate(2012, 3, 2), QTime(19, 36, 27, 125), ft), 1);
    QDate date;
    QTime time;
    ASSERT_EQ(value.of_convertfiledatetimetopb(ft, date, time), 1);
    EXPECT_EQ(date, QDate(2012, 3, 2));
    EXPECT_EQ(time, QTime(19, 36, 27, 125));

    // Two-digit years: 0-49 are 2000-2049, 50-99 are 1950-1999.
    ASSERT_EQ(value.of_convertpbdatetimetofile(QDate(49, 1, 1), QTime(0, 0), ft), 1);
    ASSERT_EQ(value.of_convertfiledatetimetopb(ft, date, time), 1);
    EXPECT_EQ(date, QDate(2049, 1, 1));
    ASSERT_EQ(value.of_convertpbdatetimetofile(QDate(50, 1, 1), QTime(0, 0), ft), 1);
    ASSERT_EQ(value.of_convertfiledatetimetopb(ft, date, time), 1);
    EXPECT_EQ(date, QDate(1950, 1, 1));

    // FILETIME counts from 1601-01-01, so a date in 1600 cannot be held; the marker values 1 and 2
    // show that a refusal writes nothing.
    const s_filetime before{1, 2};
    s_filetime out = before;
    EXPECT_EQ(value.of_convertpbdatetimetofile(QDate(1600, 6, 1), QTime(0, 0), out), -1);
    EXPECT_EQ(out.dwlowdatetime, 1u);
    EXPECT_EQ(out.dwhighdatetime, 2u);
    EXPECT_EQ(value.of_convertfiledatetimetopb(s_filetime{0, 0xFFFFFFFFu}, date, time), -1);
    EXPECT_EQ(date, QDate(1950, 1, 1));
}

TEST(unv_long, systemtime_rules_give_the_last_weekday_of_a_month) {
    const unv_long value;
    s_systemtime rule;
    // With no year set, ui_wday is the occurrence within the month, 5 meaning the last, and
    // ui_wdayofweek 0 is Sunday.
    rule.ui_wmonth = 12;
    rule.ui_wday = 5;
    rule.ui_wdayofweek = 0;
    const auto last_sunday = value.of_convertsystemtimetopb(rule, 2012);
    ASSERT_TRUE(last_sunday);
    EXPECT_EQ(last_sunday->date(), QDate(2012, 12, 30));  // 2013-01-01 is a Tuesday
    s_systemtime plain;
    plain.ui_wyear = 2012;
    plain.ui_wmonth = 3;
    plain.ui_wday = 4;
    // A year in the structure wins over the argument, and ui_wday is then the day of the month.
    EXPECT_EQ(value.of_convertsystemtimetopb(plain, 1999)->date(), QDate(2012, 3, 4));
    EXPECT_FALSE(value.of_convertsystemtimetopb(rule, 0));
}

}  // namespace tarnvik
