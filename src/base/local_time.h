#pragma once

#include <QDateTime>
#include <cstdint>

namespace tarnvik {

// The local date-time of an instant given in seconds since 1970-01-01
// 00:00:00 UTC, shifted by the offset from UTC that was in force at that
// instant (daylight saving included) in the process's time zone, which the
// environment's TZ selects. The result carries that offset, so its date and
// time are the local clock time and it still names the same instant.
QDateTime local_datetime_of_unix(int64_t seconds);

}  // namespace tarnvik
