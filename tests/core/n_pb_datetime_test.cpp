/*
 * Checks how Unix times become local times and how time zone records are read. The zone set for a
 * test and a hand-built record describe the same Central European rules, so results from either
 * source have to agree. A subclass that reports failure from the system conversion forces the
 * calculation from the record alone. The remaining tests take the record apart: its weekday rules
 * are resolved to dates, and its two halves are put in order within one calendar year.
 */
#include <gtest/gtest.h>

#include "core/n_pb_datetime.h"
#include "support/scoped_time_zone.h"

namespace tarnvik {

namespace {

// The year keeps its default, which makes the record a yearly rule. The day field then counts
// weekdays within the month, not calendar days, and 5 stands for the last one.
s_systemtime rule(uint16_t month, uint16_t weekday, uint16_t occurrence, uint16_t hour) {
    s_systemtime st;
    st.ui_wmonth = month;
    st.ui_wdayofweek = weekday;
    st.ui_wday = occurrence;
    st.ui_whour = hour;
    return st;
}

// Biases are the minutes to add to local time to reach UTC. Winter is therefore UTC+1, and summer
// adds both values, -60 - 60 = -120, for UTC+2: noon UTC on 1 July reads 14:00.
s_time_zone_information central_europe_record() {
    s_time_zone_information tzi;
    tzi.bias = -60;
    tzi.daylight_bias = -60;
    tzi.daylight_date = rule(3, 0, 5, 2);
    tzi.standard_date = rule(10, 0, 5, 3);
    return tzi;
}

// Reaches the fallback that works the offset out from the record.
class record_only_datetime : public n_pb_datetime {
public:
    using n_pb_datetime::n_pb_datetime;

protected:
    bool systemtimetotzspecificlocaltime(const s_time_zone_information&, const s_systemtime&,
                                         s_systemtime&) const override {
        return false;
    }
};

constexpr uint32_t summer_noon_utc = 1719835200;  // 2024-07-01 12:00:00 UTC
constexpr uint32_t winter_noon_utc = 1705320000;  // 2024-01-15 12:00:00 UTC

}  // namespace

TEST(n_pb_datetime, unix_times_take_the_offset_of_their_own_instant) {
    const test::scoped_time_zone zone(test::central_europe);
    const n_pb_datetime converter;
    struct Case {
        uint32_t unix_time;
        QDateTime local;
    };
    // Clocks go forward at 01:00 UTC on 31 March 2024: 1711846799 still reads 01:59:59, and one
    // second later reads 03:00. 4294967295 is the largest 32-bit value and must not be taken as
    // negative.
    const Case cases[] = {
        // A summer time is shown with the summer offset whenever it is read.
        {summer_noon_utc, {{2024, 7, 1}, {14, 0}}},
        {winter_noon_utc, {{2024, 1, 15}, {13, 0}}},
        {1, {{1970, 1, 1}, {1, 0, 1}}},
        {86399, {{1970, 1, 2}, {0, 59, 59}}},
        {86400, {{1970, 1, 2}, {1, 0}}},
        {4102444800u, {{2100, 1, 1}, {1, 0}}},
        {4294967295u, {{2106, 2, 7}, {7, 28, 15}}},
        // The day summer time begins, on both sides of the change.
        {1711882800, {{2024, 3, 31}, {13, 0}}},
        {1711846799, {{2024, 3, 31}, {1, 59, 59}}},
        {1711846800, {{2024, 3, 31}, {3, 0}}},
        {summer_noon_utc + 3600, {{2024, 7, 1}, {15, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unix_time);
        const auto local = converter.of_unix2localdatetime(c.unix_time);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->date(), c.local.date());
        EXPECT_EQ(local->time(), c.local.time());
        // Matching clock fields alone would also accept a shifted value; this holds the result to
        // the same instant.
        EXPECT_EQ(local->toSecsSinceEpoch(), c.unix_time);
    }
    // 0 stands for no time rather than the start of 1970, on both routes.
    EXPECT_FALSE(converter.of_unix2localdatetime(0));
    EXPECT_FALSE(converter.of_unix2localdatetime_workaround(0));
}

TEST(n_pb_datetime, the_record_conversion_follows_the_zone_rules_for_the_date) {
    const test::scoped_time_zone zone(test::central_europe);
    const n_pb_datetime by_windows(central_europe_record());
    const record_only_datetime by_record(central_europe_record());
    for (const n_pb_datetime* converter :
         {&by_windows, static_cast<const n_pb_datetime*>(&by_record)}) {
        const auto summer = converter->of_unix2localdatetime_workaround(summer_noon_utc);
        const auto winter = converter->of_unix2localdatetime_workaround(winter_noon_utc);
        ASSERT_TRUE(summer && winter);
        EXPECT_EQ(summer->date(), QDate(2024, 7, 1));
        EXPECT_EQ(summer->time(), QTime(14, 0));
        EXPECT_EQ(winter->time(), QTime(13, 0));
        EXPECT_EQ(summer->toSecsSinceEpoch(), summer_noon_utc);
    }
    // The record's own zone also serves a converter made from the machine's.
    const n_pb_datetime machine;
    EXPECT_EQ(machine.of_unix2localdatetime_workaround(summer_noon_utc)->time(), QTime(14, 0));
    // Near the start of the range nothing wraps around: 1 second after the
    // epoch in a zone west of UTC is still in 1969.
    s_time_zone_information west;
    // Five hours west of UTC: 1 - 18000 = -17999 seconds, which is 19:00:01 on 31 December 1969.
    // Unsigned arithmetic would wrap to the year 2106.
    west.bias = 300;
    const record_only_datetime western(west);
    EXPECT_EQ(western.of_unix2localdatetime_workaround(1)->date(), QDate(1969, 12, 31));
}

TEST(n_pb_datetime, rules_name_the_weekday_of_the_month_in_a_year) {
    const n_pb_datetime converter(central_europe_record());
    struct Case {
        s_systemtime record;
        int16_t year;
        std::optional<QDateTime> expected;
    };
    // A record with a year of its own is a fixed date: asked for 1999, it still gives 6 May 2012.
    s_systemtime own_date;
    own_date.ui_wyear = 2012;
    own_date.ui_wmonth = 5;
    own_date.ui_wday = 6;
    own_date.ui_whour = 2;
    // September 2023 has only four Sundays, the 3rd, 10th, 17th and 24th, so occurrence 5 falls
    // back to the 24th. March 2024 has a fifth one, the 31st. Occurrence 0 names no day and gives
    // no value.
    const Case cases[] = {
        {rule(3, 0, 5, 2), 2024, QDateTime({2024, 3, 31}, {2, 0}, Qt::UTC)},
        {rule(9, 0, 5, 0), 2023, QDateTime({2023, 9, 24}, {0, 0}, Qt::UTC)},
        {rule(12, 0, 5, 0), 2024, QDateTime({2024, 12, 29}, {0, 0}, Qt::UTC)},
        {rule(3, 0, 2, 2), 2024, QDateTime({2024, 3, 10}, {2, 0}, Qt::UTC)},  // the second Sunday
        {own_date, 1999, QDateTime({2012, 5, 6}, {2, 0}, Qt::UTC)},
        {rule(3, 0, 5, 2), 0, std::nullopt},  // read as a date of year 0: none
        {rule(3, 0, 0, 2), 2024, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record.ui_wmonth << "/" << c.year);
        EXPECT_EQ(converter.of_systemtime2datetime(c.record, c.year), c.expected);
    }
}

TEST(n_pb_datetime, a_southern_record_is_swapped_into_one_calendar_year) {
    struct Case {
        uint16_t standard_month, daylight_month;
        bool swapped;
    };
    const Case cases[] = {{4, 10, true}, {10, 3, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standard_month << "/" << c.daylight_month);
        s_time_zone_information tzi;
        tzi.bias = -600;
        tzi.standard_bias = 0;
        tzi.daylight_bias = -60;
        tzi.standard_name = "std";
        tzi.daylight_name = "dst";
        tzi.standard_date.ui_wmonth = c.standard_month;
        tzi.daylight_date.ui_wmonth = c.daylight_month;
        const n_pb_datetime converter(tzi);
        s_time_zone_information checked;
        converter.of_get_checked_timezoneinformation(checked);
        // Standard time from April and daylight time from October span the turn of the year, so
        // the halves trade places. Names and biases must move with their dates: the daylight bias
        // becomes the former standard bias, 0, while the general bias stays -600.
        EXPECT_EQ(checked.standard_date.ui_wmonth, c.swapped ? c.daylight_month : c.standard_month);
        EXPECT_EQ(checked.daylight_date.ui_wmonth, c.swapped ? c.standard_month : c.daylight_month);
        EXPECT_EQ(checked.standard_name, c.swapped ? "dst" : "std");
        EXPECT_EQ(checked.daylight_bias, c.swapped ? 0 : -60);
        EXPECT_EQ(checked.bias, -600);
    }
}

}  // namespace tarnvik
