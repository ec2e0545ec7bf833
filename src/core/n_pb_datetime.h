#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>

#include "base/windows_time.h"

namespace tarnvik {

// Turns the Unix times that libraries store (seconds since 1970-01-01
// 00:00:00 UTC, unsigned 32-bit) into local date-times; 0 stands for no time.
class n_pb_datetime {
public:
    // Loads the machine's time-zone record and normalises it.
    n_pb_datetime();
    // Uses the given record in place of the machine's, normalised the same way.
    explicit n_pb_datetime(const s_time_zone_information& astr_tzi);
    virtual ~n_pb_datetime() = default;

    // The local date-time of the instant, with the offset from UTC in force at
    // that instant; none for 0.
    std::optional<QDateTime> of_unix2localdatetime(uint32_t aul_unixdate) const;
    // The local date-time by the loaded record's yearly rules, applied to the
    // instant's own year; none for 0.
    std::optional<QDateTime> of_unix2localdatetime_workaround(uint32_t aul_unixdate) const;
    // The date-time a record names, a yearly rule taken in ai_defaultyear;
    // none for an impossible date.
    std::optional<QDateTime> of_systemtime2datetime(s_systemtime astr_systemtime,
                                                    int16_t ai_defaultyear) const;
    void of_init_timezoneinformation();
    void of_get_checked_timezoneinformation(s_time_zone_information& astr_tzi) const;

protected:
    // The Windows conversion behind of_unix2localdatetime_workaround; a test
    // replaces it to reach the fallback.
    virtual bool systemtimetotzspecificlocaltime(const s_time_zone_information& lptimezone,
                                                 const s_systemtime& lpuniversaltime,
                                                 s_systemtime& lplocaltime) const;

private:
    void normalise();

    s_time_zone_information istr_tzi;
    int32_t il_tz_id = 0;
};

}  // namespace tarnvik
