#include "core/n_pb_datetime.h"

#include <utility>

#include "base/local_time.h"

namespace tarnvik {

namespace {

constexpr int64_t seconds_per_day = 86'400;
const QDate cs_zero_date(1970, 1, 1);

// A record whose standard time begins in an earlier month than its daylight
// time (a southern zone) with the two halves swapped, so that the daylight
// span lies within one calendar year. Each span keeps its total offset.
s_time_zone_information swapped_halves(const s_time_zone_information& tzi) {
    s_time_zone_information result = tzi;
    std::swap(result.standard_date, result.daylight_date);
    std::swap(result.standard_name, result.daylight_name);
    std::swap(result.standard_bias, result.daylight_bias);
    return result;
}

bool needs_swap(const s_time_zone_information& tzi) {
    return tzi.standard_date.ui_wmonth < tzi.daylight_date.ui_wmonth;
}

// The UTC calendar record of a Unix time.
s_systemtime utc_record(uint32_t unix_time) {
    const QDate date = cs_zero_date.addDays(unix_time / seconds_per_day);
    const uint32_t in_day = unix_time % seconds_per_day;
    s_systemtime st;
    st.ui_wyear = static_cast<uint16_t>(date.year());
    st.ui_wmonth = static_cast<uint16_t>(date.month());
    st.ui_wday = static_cast<uint16_t>(date.day());
    st.ui_whour = static_cast<uint16_t>(in_day / 3600);
    st.ui_wminute = static_cast<uint16_t>(in_day / 60 % 60);
    st.ui_wsecond = static_cast<uint16_t>(in_day % 60);
    return st;
}

QDateTime clock_time_of(const s_systemtime& st) {
    return QDateTime(QDate(st.ui_wyear, st.ui_wmonth, st.ui_wday),
                     QTime(st.ui_whour, st.ui_wminute, st.ui_wsecond, st.ui_wmilliseconds),
                     Qt::UTC);
}

}  // namespace

n_pb_datetime::n_pb_datetime() {
    of_init_timezoneinformation();
}

n_pb_datetime::n_pb_datetime(const s_time_zone_information& astr_tzi)
    : istr_tzi(astr_tzi), il_tz_id(time_zone_id_unknown) {
    normalise();
}

void n_pb_datetime::of_init_timezoneinformation() {
    il_tz_id = get_time_zone_information(istr_tzi);
    normalise();
}

void n_pb_datetime::normalise() {
    if (needs_swap(istr_tzi))
        istr_tzi = swapped_halves(istr_tzi);
}

void n_pb_datetime::of_get_checked_timezoneinformation(s_time_zone_information& astr_tzi) const {
    astr_tzi = needs_swap(istr_tzi) ? swapped_halves(istr_tzi) : istr_tzi;
}

std::optional<QDateTime> n_pb_datetime::of_unix2localdatetime(uint32_t aul_unixdate) const {
    if (aul_unixdate == 0)
        return std::nullopt;
    return local_datetime_of_unix(aul_unixdate);
}

std::optional<QDateTime> n_pb_datetime::of_unix2localdatetime_workaround(
    uint32_t aul_unixdate) const {
    if (aul_unixdate == 0)
        return std::nullopt;
    const s_systemtime lstr_systemtime = utc_record(aul_unixdate);
    s_systemtime lstr_localtime;
    if (systemtimetotzspecificlocaltime(istr_tzi, lstr_systemtime, lstr_localtime)) {
        const int64_t offset = clock_time_of(lstr_systemtime).secsTo(clock_time_of(lstr_localtime));
        return QDateTime::fromSecsSinceEpoch(aul_unixdate, Qt::OffsetFromUTC,
                                             static_cast<int>(offset));
    }

    // Worked out from the record: the standard offset, or the daylight one
    // from daylight_date (included) to standard_date (excluded) of the UTC
    // date's year. The transitions are local clock times and are compared
    // with the UTC time as they stand. The result carries the offset it was
    // shifted by, so it still names the instant and cannot wrap around.
    s_time_zone_information lstr_tzi;
    of_get_checked_timezoneinformation(lstr_tzi);
    int32_t ll_bias = lstr_tzi.standard_bias;
    const QDateTime ldtm_entry = clock_time_of(lstr_systemtime);
    const int year = lstr_systemtime.ui_wyear;
    const auto begins = of_systemtime2datetime(lstr_tzi.daylight_date, static_cast<int16_t>(year));
    if (begins && ldtm_entry >= *begins) {
        const auto ends =
            of_systemtime2datetime(lstr_tzi.standard_date, static_cast<int16_t>(year));
        if (ends && ldtm_entry < *ends)
            ll_bias = lstr_tzi.daylight_bias;
    }
    const int offset = -(lstr_tzi.bias + ll_bias) * 60;
    return QDateTime::fromSecsSinceEpoch(aul_unixdate, Qt::OffsetFromUTC, offset);
}

std::optional<QDateTime> n_pb_datetime::of_systemtime2datetime(s_systemtime astr_systemtime,
                                                               int16_t ai_defaultyear) const {
    return datetime_of_system_time(astr_systemtime, ai_defaultyear);
}

bool n_pb_datetime::systemtimetotzspecificlocaltime(const s_time_zone_information& lptimezone,
                                                    const s_systemtime& lpuniversaltime,
                                                    s_systemtime& lplocaltime) const {
    return system_time_to_tz_specific_local_time(lptimezone, lpuniversaltime, lplocaltime);
}

}  // namespace tarnvik
