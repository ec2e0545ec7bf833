/*
 * Checks the conversions between calendar records, file time counts, yearly weekday rules and time
 * zone records. Dates and rules share one struct: at() fills it as a date, rule() as "the nth
 * weekday of a month", and the day field changes its meaning between them. The tests build up from
 * plain file times through the rules to local time worked out from a whole zone record. The zone
 * record test sets the zone it reads, while the local time test passes its records in, so its
 * results rest on those alone.
 */
#include <gtest/gtest.h>

#include "base/windows_time.h"
#include "support/scoped_time_zone.h"

namespace tarnvik {

namespace {

// Leaves ui_wdayofweek unassigned, so the conversions have to work from year, month and day alone.
s_systemtime at(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0,
                uint16_t s = 0, uint16_t ms = 0) {
    s_systemtime st;
    st.ui_wyear = y;
    st.ui_wmonth = mo;
    st.ui_wday = d;
    st.ui_whour = h;
    st.ui_wminute = mi;
    st.ui_wsecond = s;
    st.ui_wmilliseconds = ms;
    return st;
}

// Here ui_wday holds the occurrence, not a day of the month: 1 is the first such weekday and 5 the
// last, with weekday 0 for Sunday. No year is assigned; it has to come from the caller.
s_systemtime rule(uint16_t month, uint16_t weekday, uint16_t occurrence, uint16_t hour) {
    s_systemtime st;
    st.ui_wmonth = month;
    st.ui_wdayofweek = weekday;
    st.ui_wday = occurrence;
    st.ui_whour = hour;
    return st;
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t ticks(const s_filetime& ft) {
    return (uint64_t{ft.dwhighdatetime} << 32) | ft.dwlowdatetime;
}

// Central European rules as Windows gives them.
s_time_zone_information central_europe_record() {
    // A bias is the number of minutes to add to local time to reach UTC, so zones east of it are
    // negative. The daylight bias comes on top: -60 and -60 make -120 in summer, and 12:00 UTC
    // reads 14:00.
    s_time_zone_information tzi;
    tzi.bias = -60;
    tzi.daylight_bias = -60;
    tzi.daylight_date = rule(3, 0, 5, 2);
    tzi.standard_date = rule(10, 0, 5, 3);
    return tzi;
}

}  // namespace

TEST(windows_time, file_times_count_from_1601) {
    s_filetime ft;
    ASSERT_TRUE(system_time_to_file_time(at(1601, 1, 1), ft));
    EXPECT_EQ(ticks(ft), 0u);
    // A tick is 100 ns. From 1601 to 1970 there are 134774 days, or 11644473600 seconds, times
    // 10000000.
    ASSERT_TRUE(system_time_to_file_time(at(1970, 1, 1), ft));
    EXPECT_EQ(ticks(ft), 116444736000000000u);
    ASSERT_TRUE(system_time_to_file_time(at(2024, 7, 1, 12, 30, 15, 250), ft));
    s_systemtime back;
    ASSERT_TRUE(file_time_to_system_time(ft, back));
    EXPECT_EQ(back.ui_wyear, 2024);
    EXPECT_EQ(back.ui_wmonth, 7);
    EXPECT_EQ(back.ui_wday, 1);
    // The weekday is worked out from the count, as at() did not supply one.
    EXPECT_EQ(back.ui_wdayofweek, 1);  // a Monday
    EXPECT_EQ(back.ui_whour, 12);
    EXPECT_EQ(back.ui_wminute, 30);
    EXPECT_EQ(back.ui_wsecond, 15);
    EXPECT_EQ(back.ui_wmilliseconds, 250);

    const s_filetime untouched{7, 7};
    // The day before the count begins, a 29 February outside a leap year, month 13 and hour 24 are
    // refused, not rolled over into a neighbouring date.
    for (const auto& bad :
         {at(1600, 12, 31), at(2023, 2, 29), at(2024, 13, 1), at(2024, 1, 1, 24)}) {
        s_filetime out = untouched;
        EXPECT_FALSE(system_time_to_file_time(bad, out));
    }
    // With the top bit of the high half set, the count is 2^63, one more than a signed 64-bit
    // number can hold.
    EXPECT_FALSE(file_time_to_system_time(s_filetime{0, 0x80000000u}, back));
}

// Occurrence 5 means the last one even where a month has only four: the Sundays of September 2023
// are 3, 10, 17 and 24, so it gives the 24th. Occurrence 4 is taken literally: February 2024 has
// five Thursdays, and the fourth is the 22nd. A month, weekday or occurrence out of range gives no
// date.
TEST(windows_time, weekday_rules_name_a_day_of_the_month) {
    struct Case {
        int year, month, weekday, occurrence;
        std::optional<QDate> expected;
    };
    const Case cases[] = {
        {2024, 3, 0, 5, QDate(2024, 3, 31)},  // the last Sunday
        {2023, 9, 0, 5, QDate(2023, 9, 24)},  // October 2023 begins on a Sunday
        {2024, 12, 0, 5, QDate(2024, 12, 29)}, {2012, 12, 0, 5, QDate(2012, 12, 30)},
        {2024, 3, 0, 2, QDate(2024, 3, 10)},  // the second Sunday
        {2024, 11, 0, 1, QDate(2024, 11, 3)},  {2024, 2, 4, 4, QDate(2024, 2, 22)},
        {2024, 13, 0, 5, std::nullopt},        {2024, 3, 7, 1, std::nullopt},
        {2024, 3, 0, 0, std::nullopt},         {2024, 3, 0, 6, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.year << "-" << c.month << " " << c.weekday << "/" << c.occurrence);
        EXPECT_EQ(weekday_rule_date(c.year, c.month, c.weekday, c.occurrence), c.expected);
    }
}

// The fields are read as UTC just as they stand, without any zone shift.
TEST(windows_time, datetime_of_a_record_or_of_a_rule_in_a_year) {
    EXPECT_EQ(datetime_of_system_time(rule(3, 0, 5, 2), 2024),
              QDateTime(QDate(2024, 3, 31), QTime(2, 0), Qt::UTC));
    // A record with its own year ignores the default year.
    EXPECT_EQ(datetime_of_system_time(at(2012, 5, 6, 7, 8, 9, 500), 1999),
              QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9, 500), Qt::UTC));
    // Without a default year a rule is read as a date, and year 0 is none.
    EXPECT_FALSE(datetime_of_system_time(rule(3, 0, 5, 2), 0));
    // A default year does not rescue an impossible day or hour.
    EXPECT_FALSE(datetime_of_system_time(at(2024, 2, 30), 2024));
    EXPECT_FALSE(datetime_of_system_time(at(2024, 2, 3, 25), 2024));
}

TEST(windows_time, the_zone_record_gives_the_rules_of_the_year) {
    {
        const test::scoped_time_zone zone(test::central_europe);
        s_time_zone_information tzi;
        const int32_t id = get_time_zone_information(tzi);
        // Which of the two it is depends on the day the test runs, so both are accepted.
        EXPECT_TRUE(id == time_zone_id_standard || id == time_zone_id_daylight);
        EXPECT_EQ(tzi.bias, -60);
        EXPECT_EQ(tzi.standard_bias, 0);
        EXPECT_EQ(tzi.daylight_bias, -60);
        EXPECT_EQ(tzi.daylight_date.ui_wmonth, 3);
        EXPECT_EQ(tzi.daylight_date.ui_wday, 5);
        EXPECT_EQ(tzi.daylight_date.ui_wdayofweek, 0);
        EXPECT_EQ(tzi.daylight_date.ui_whour, 2);
        EXPECT_EQ(tzi.standard_date.ui_wmonth, 10);
        EXPECT_EQ(tzi.standard_date.ui_wday, 5);
        EXPECT_EQ(tzi.standard_date.ui_whour, 3);
    }
    {
        // South of the equator daylight time begins in October and ends in April, so the daylight
        // date has the later month.
        const test::scoped_time_zone zone(test::eastern_australia);
        s_time_zone_information tzi;
        get_time_zone_information(tzi);
        EXPECT_EQ(tzi.bias, -600);
        EXPECT_EQ(tzi.daylight_date.ui_wmonth, 10);
        EXPECT_EQ(tzi.daylight_date.ui_wday, 1);
        EXPECT_EQ(tzi.standard_date.ui_wmonth, 4);
        EXPECT_EQ(tzi.standard_date.ui_whour, 3);
    }
    {
        // The sign in a POSIX zone string counts westward, as the bias does: -9 is nine hours
        // ahead of UTC, or -540 minutes. The string names no daylight time, which shows as month 0
        // and the unknown id.
        const test::scoped_time_zone zone("JST-9");
        s_time_zone_information tzi;
        EXPECT_EQ(get_time_zone_information(tzi), time_zone_id_unknown);
        EXPECT_EQ(tzi.bias, -540);
        EXPECT_EQ(tzi.daylight_date.ui_wmonth, 0);
    }
}

// The rows step over each change by one second of UTC. In March local time jumps from 01:59:59 to
// 03:00; in October it falls from 02:59:59 back to 02:00, so that hour occurs twice and only the
// UTC side tells the two apart.
TEST(windows_time, local_time_by_a_records_rules) {
    struct Case {
        s_systemtime utc;
        s_systemtime local;
    };
    const Case cases[] = {
        {at(2024, 7, 1, 12), at(2024, 7, 1, 14)},
        {at(2024, 1, 15, 12), at(2024, 1, 15, 13)},
        // daylight time begins at 02:00 local standard time (01:00 UTC) ...
        {at(2024, 3, 31, 0, 59, 59), at(2024, 3, 31, 1, 59, 59)},
        {at(2024, 3, 31, 1), at(2024, 3, 31, 3)},
        // ... and ends at 03:00 local daylight time (01:00 UTC)
        {at(2024, 10, 27, 0, 59, 59), at(2024, 10, 27, 2, 59, 59)},
        {at(2024, 10, 27, 1), at(2024, 10, 27, 2)},
        {at(2024, 12, 31, 23, 30), at(2025, 1, 1, 0, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.utc.ui_wmonth << "-" << c.utc.ui_wday << " "
                                        << c.utc.ui_whour << ":" << c.utc.ui_wminute);
        s_systemtime local;
        ASSERT_TRUE(system_time_to_tz_specific_local_time(central_europe_record(), c.utc, local));
        // The weekday is left out of the comparison because at() does not set it in the expected
        // record.
        EXPECT_EQ(std::tie(local.ui_wyear, local.ui_wmonth, local.ui_wday, local.ui_whour,
                           local.ui_wminute, local.ui_wsecond),
                  std::tie(c.local.ui_wyear, c.local.ui_wmonth, c.local.ui_wday, c.local.ui_whour,
                           c.local.ui_wminute, c.local.ui_wsecond));
    }
    // A southern record, whose daylight time spans the turn of the year.
    s_time_zone_information south;
    // January lies after the October start and before the April end, so both biases apply: -660
    // minutes turn 12:00 UTC into 23:00. In July only the -600 counts, giving 22:00.
    south.bias = -600;
    south.daylight_bias = -60;
    south.daylight_date = rule(10, 0, 1, 2);
    south.standard_date = rule(4, 0, 1, 3);
    s_systemtime local;
    ASSERT_TRUE(system_time_to_tz_specific_local_time(south, at(2024, 1, 15, 12), local));
    EXPECT_EQ(local.ui_whour, 23);
    ASSERT_TRUE(system_time_to_tz_specific_local_time(south, at(2024, 7, 1, 12), local));
    EXPECT_EQ(local.ui_whour, 22);
    EXPECT_FALSE(system_time_to_tz_specific_local_time(south, at(2024, 2, 30), local));
}

}  // namespace tarnvik
