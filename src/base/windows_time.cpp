/*
 * Converts between calendar records, 100-nanosecond tick counts and Qt dates, and applies
 * time-zone rules to UTC times. The conversions meet in whole seconds since 1601:
 * seconds_since_1601 checks a record and turns it into that count, and system_time_of turns a
 * count back into a record, with milliseconds carried separately. A zone record is filled from
 * Qt's transitions by rule_of as yearly rules, which transition_in_year later resolves into
 * instants through weekday_rule_date. The functions keep no state between calls, and the
 * conversions that can fail leave their output untouched when they do.
 */
#include "base/windows_time.h"

#include <limits>

namespace tarnvik {

namespace {

constexpr int64_t ticks_per_second = 10'000'000;
constexpr int64_t seconds_per_day = 86'400;
const qint64 julian_day_1601 = QDate(1601, 1, 1).toJulianDay();

// A transition as a yearly rule in the clock time `local`.
s_systemtime rule_of(const QDateTime& local) {
    const QDate date = local.date();
    const QTime time = local.time();
    // The year stays 0, which is what makes transition_in_year read the record as a yearly rule.
    s_systemtime rule;
    rule.ui_wmonth = static_cast<uint16_t>(date.month());
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the rest.
    rule.ui_wdayofweek = static_cast<uint16_t>(date.dayOfWeek() % 7);
    const int occurrence = (date.day() - 1) / 7 + 1;
    // A day with no same weekday after it in the month is stored as 5, even when it is the fourth.
    // In a 31-day month the 25th gives 5, since 25 + 7 > 31, while the 24th gives 23 / 7 + 1 = 4.
    rule.ui_wday = static_cast<uint16_t>(date.day() + 7 > date.daysInMonth() ? 5 : occurrence);
    rule.ui_whour = static_cast<uint16_t>(time.hour());
    rule.ui_wminute = static_cast<uint16_t>(time.minute());
    rule.ui_wsecond = static_cast<uint16_t>(time.second());
    return rule;
}

// Seconds since 1601-01-01 of a record's date and time; none when invalid.
std::optional<int64_t> seconds_since_1601(const s_systemtime& st) {
    if (st.ui_wyear < 1601 || st.ui_wyear > 30827 || st.ui_whour > 23 || st.ui_wminute > 59 ||
        st.ui_wsecond > 59 || st.ui_wmilliseconds > 999)
        return std::nullopt;
    const QDate date(st.ui_wyear, st.ui_wmonth, st.ui_wday);
    if (!date.isValid())
        return std::nullopt;
    // Milliseconds are range-checked above but left out of the sum, so callers carry them over
    // themselves.
    return (date.toJulianDay() - julian_day_1601) * seconds_per_day + st.ui_whour * 3600 +
           st.ui_wminute * 60 + st.ui_wsecond;
}

// The count must not be negative, because division truncates toward zero and would give a negative
// time of day; both callers reject such values first.
s_systemtime system_time_of(int64_t seconds_1601, int milliseconds) {
    const QDate date = QDate::fromJulianDay(julian_day_1601 + seconds_1601 / seconds_per_day);
    const int64_t in_day = seconds_1601 % seconds_per_day;
    s_systemtime st;
    st.ui_wyear = static_cast<uint16_t>(date.year());
    st.ui_wmonth = static_cast<uint16_t>(date.month());
    st.ui_wdayofweek = static_cast<uint16_t>(date.dayOfWeek() % 7);
    st.ui_wday = static_cast<uint16_t>(date.day());
    st.ui_whour = static_cast<uint16_t>(in_day / 3600);
    st.ui_wminute = static_cast<uint16_t>(in_day / 60 % 60);
    st.ui_wsecond = static_cast<uint16_t>(in_day % 60);
    st.ui_wmilliseconds = static_cast<uint16_t>(milliseconds);
    return st;
}

// The instant (seconds since 1601, UTC) at which a transition rule falls in
// `year`, given the offset (minutes, UTC = local + offset) of the clock it is
// stated in.
std::optional<int64_t> transition_in_year(const s_systemtime& rule, int year,
                                          int32_t offset_minutes) {
    s_systemtime at = rule;
    // A record with its own year is a single fixed date and is used as it stands, whatever `year`
    // says.
    if (rule.ui_wyear == 0) {
        const auto day = weekday_rule_date(year, rule.ui_wmonth, rule.ui_wdayofweek, rule.ui_wday);
        if (!day)
            return std::nullopt;
        at.ui_wyear = static_cast<uint16_t>(year);
        at.ui_wday = static_cast<uint16_t>(day->day());
    }
    at.ui_wmilliseconds = 0;
    const auto local = seconds_since_1601(at);
    if (!local)
        return std::nullopt;
    return *local + int64_t{offset_minutes} * 60;
}

}  // namespace

int32_t get_time_zone_information(s_time_zone_information& tzi) {
    return time_zone_information_of(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc(),
                                    tzi);
}

int32_t time_zone_information_of(const QTimeZone& zone, const QDateTime& now,
                                 s_time_zone_information& tzi) {
    tzi = {};
    if (!zone.isValid())
        return time_zone_id_invalid;
    const int year = now.toTimeZone(zone).date().year();
    const int standard = zone.standardTimeOffset(now);
    // Qt counts seconds east of UTC, the record minutes to be added to reach UTC, so the sign
    // flips: 3600 becomes -60.
    tzi.bias = -standard / 60;
    tzi.standard_name = zone.abbreviation(now);

    const auto transitions =
        zone.transitions(QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC),
                         QDateTime(QDate(year, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // These point into `transitions`, which has to stay alive and unchanged while they are used.
    const QTimeZone::OffsetData* into_daylight = nullptr;
    const QTimeZone::OffsetData* out_of_daylight = nullptr;
    for (const auto& t : transitions) {
        if (t.daylightTimeOffset > 0 && !into_daylight)
            into_daylight = &t;
        else if (t.daylightTimeOffset == 0 && !out_of_daylight)
            out_of_daylight = &t;
    }
    // Without a change in both directions the two dates stay zero, which
    // system_time_to_tz_specific_local_time takes as no daylight saving.
    if (!into_daylight || !out_of_daylight)
        return time_zone_id_unknown;

    const int delta = into_daylight->daylightTimeOffset;
    const int into_standard = into_daylight->standardTimeOffset;
    const int out_standard = out_of_daylight->standardTimeOffset;
    tzi.bias = -into_standard / 60;
    tzi.daylight_bias = -delta / 60;
    tzi.daylight_name = into_daylight->abbreviation;
    tzi.standard_name = out_of_daylight->abbreviation;
    // Daylight time begins at a local standard time and ends at a local daylight time.
    tzi.daylight_date = rule_of(into_daylight->atUtc.toUTC().addSecs(into_standard));
    // With a standard offset of 3600 and a delta of 3600, a change at 01:00 UTC is written as
    // 02:00 when daylight time begins and as 03:00 when it ends.
    tzi.standard_date = rule_of(out_of_daylight->atUtc.toUTC().addSecs(out_standard + delta));
    return zone.isDaylightTime(now) ? time_zone_id_daylight : time_zone_id_standard;
}

bool system_time_to_file_time(const s_systemtime& st, s_filetime& ft) {
    const auto seconds = seconds_since_1601(st);
    if (!seconds)
        return false;
    // The year limit of 30827 keeps this product within a signed 64-bit integer, whose range runs
    // out during 30828.
    const auto ticks =
        static_cast<uint64_t>(*seconds * ticks_per_second + st.ui_wmilliseconds * int64_t{10'000});
    ft.dwlowdatetime = static_cast<uint32_t>(ticks & 0xFFFFFFFFu);
    ft.dwhighdatetime = static_cast<uint32_t>(ticks >> 32);
    return true;
}

bool file_time_to_system_time(const s_filetime& ft, s_systemtime& st) {
    const uint64_t ticks = (uint64_t{ft.dwhighdatetime} << 32) | ft.dwlowdatetime;
    if (ticks > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    const auto value = static_cast<int64_t>(ticks);
    // Ticks below a millisecond are dropped: 12,345,678 ticks give 1 second and 234 milliseconds.
    st = system_time_of(value / ticks_per_second,
                        static_cast<int>(value % ticks_per_second / 10'000));
    return true;
}

bool system_time_to_tz_specific_local_time(const s_time_zone_information& tzi,
                                           const s_systemtime& utc, s_systemtime& local) {
    const auto instant = seconds_since_1601(utc);
    if (!instant)
        return false;
    int32_t offset = tzi.bias + tzi.standard_bias;
    if (tzi.daylight_date.ui_wmonth != 0 && tzi.standard_date.ui_wmonth != 0) {
        const auto begins =
            transition_in_year(tzi.daylight_date, utc.ui_wyear, tzi.bias + tzi.standard_bias);
        const auto ends =
            transition_in_year(tzi.standard_date, utc.ui_wyear, tzi.bias + tzi.daylight_bias);
        if (!begins || !ends)
            return false;
        // When daylight time spans the new year, as from October to April, it begins later in the
        // year than it ends, so the instant needs to pass only one of the tests. The beginning
        // instant already counts as daylight time, the ending one no longer does.
        const bool daylight = *begins < *ends ? (*instant >= *begins && *instant < *ends)
                                              : (*instant >= *begins || *instant < *ends);
        if (daylight)
            offset = tzi.bias + tzi.daylight_bias;
    }
    const int64_t shifted = *instant - int64_t{offset} * 60;
    // A local time before 1601 cannot be expressed: 02:00 UTC on the first day with an offset of
    // 300 minutes fails here.
    if (shifted < 0)
        return false;
    local = system_time_of(shifted, utc.ui_wmilliseconds);
    return true;
}

std::optional<QDate> weekday_rule_date(int year, int month, int weekday, int occurrence) {
    if (month < 1 || month > 12 || weekday < 0 || weekday > 6 || occurrence < 1 || occurrence > 5)
        return std::nullopt;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    if (occurrence == 5) {
        // Back from the first day of the following month to that weekday.
        const QDate next = first.addMonths(1);
        // The step must end up between -7 and -1 to land in the wanted month. If the next month
        // begins on a Wednesday (3), Sunday gives -3, Thursday gives 1 and so -6, and Wednesday
        // gives 0 and so -7.
        int back = weekday - next.dayOfWeek() % 7;
        if (back >= 0)
            back -= 7;
        return next.addDays(back);
    }
    // Adding 7 keeps the remainder from going negative. For a month that begins on a Friday (5),
    // Sunday is 2 days ahead, so its second occurrence is the 10th. Occurrences up to 4 reach the
    // 28th at the latest and so stay in the month.
    const int ahead = (weekday - first.dayOfWeek() % 7 + 7) % 7;
    return first.addDays(ahead + 7 * (occurrence - 1));
}

std::optional<QDateTime> datetime_of_system_time(const s_systemtime& st, int default_year) {
    std::optional<QDate> date;
    // With year 0 and no usable default year the record's own date is tried, and Qt has no year 0,
    // so the result is none.
    if (default_year >= 1 && st.ui_wyear == 0)
        date = weekday_rule_date(default_year, st.ui_wmonth, st.ui_wdayofweek, st.ui_wday);
    else
        date = QDate(st.ui_wyear, st.ui_wmonth, st.ui_wday);
    if (!date || !date->isValid())
        return std::nullopt;
    const QTime time(st.ui_whour, st.ui_wminute, st.ui_wsecond, st.ui_wmilliseconds);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(*date, time, Qt::UTC);
}

}  // namespace tarnvik
