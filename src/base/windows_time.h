#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>

namespace tarnvik {

// The Windows time records and the few Windows time functions that the value
// classes call, computed here from the calendar and Qt's time zones.

// A count of 100-nanosecond intervals since 1601-01-01 00:00:00, low half first.
struct s_filetime {
    uint32_t dwlowdatetime = 0;
    uint32_t dwhighdatetime = 0;
};

// A calendar date and clock time; in a time-zone record with ui_wyear 0, a
// yearly rule: month, weekday (0 Sunday), occurrence of that weekday in the
// month (1 to 4, 5 the last) and time of day.
struct s_systemtime {
    uint16_t ui_wyear = 0;
    uint16_t ui_wmonth = 0;
    uint16_t ui_wdayofweek = 0;
    uint16_t ui_wday = 0;
    uint16_t ui_whour = 0;
    uint16_t ui_wminute = 0;
    uint16_t ui_wsecond = 0;
    uint16_t ui_wmilliseconds = 0;
};

// A time zone's rules: UTC = local time + bias (minutes); standard_bias or
// daylight_bias is added while that time is in force. Daylight time begins at
// daylight_date (a local standard time) and ends at standard_date (a local
// daylight time); a zone without daylight saving has both dates zero.
struct s_time_zone_information {
    int32_t bias = 0;
    QString standard_name;
    s_systemtime standard_date;
    int32_t standard_bias = 0;
    QString daylight_name;
    s_systemtime daylight_date;
    int32_t daylight_bias = 0;
};

// The result codes of get_time_zone_information.
inline constexpr int32_t time_zone_id_invalid = -1;
inline constexpr int32_t time_zone_id_unknown = 0;   // no daylight saving
inline constexpr int32_t time_zone_id_standard = 1;  // standard time in force
inline constexpr int32_t time_zone_id_daylight = 2;  // daylight time in force

// GetTimeZoneInformation: the rules of the process's time zone (TZ) in the
// current year.
int32_t get_time_zone_information(s_time_zone_information& tzi);
// The same for any zone, with the rules of the year in which `now` falls.
int32_t time_zone_information_of(const QTimeZone& zone, const QDateTime& now,
                                 s_time_zone_information& tzi);

// SystemTimeToFileTime: false for an invalid date or time or a year outside
// 1601 to 30827; the weekday is ignored.
bool system_time_to_file_time(const s_systemtime& st, s_filetime& ft);
// FileTimeToSystemTime: false for a value of 2^63 or more; fills every field.
bool file_time_to_system_time(const s_filetime& ft, s_systemtime& st);
// SystemTimeToTzSpecificLocalTime: the local time of a UTC time by the
// record's rules for that time's year; false for an invalid time.
bool system_time_to_tz_specific_local_time(const s_time_zone_information& tzi,
                                           const s_systemtime& utc, s_systemtime& local);

// The day that a yearly rule names: the `occurrence`-th (1 to 4; 5 the last)
// `weekday` (0 Sunday to 6 Saturday) of `month` in `year`. None for a month,
// weekday or occurrence out of range.
std::optional<QDate> weekday_rule_date(int year, int month, int weekday, int occurrence);

// The date-time that a record names: a yearly rule (ui_wyear 0) taken in
// `default_year` when that is 1 or more, else the record's own date; its time
// of day with the milliseconds. None when the date or time is impossible. The
// value is a clock time without a zone, held as UTC so that no daylight-saving
// gap moves it.
std::optional<QDateTime> datetime_of_system_time(const s_systemtime& st, int default_year);

}  // namespace tarnvik
