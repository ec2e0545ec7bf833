#pragma once

#include <QByteArray>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace tarnvik::test {

// Sets the process's time zone (the TZ variable) for the lifetime of the
// object and restores the previous one after. POSIX rules such as
// "CET-1CEST,M3.5.0/2,M10.5.0/3" need no time-zone database.
class scoped_time_zone {
public:
    explicit scoped_time_zone(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            previous_ = QByteArray(old);
        setenv("TZ", tz, 1);
        tzset();
    }
    ~scoped_time_zone() {
        if (previous_)
            setenv("TZ", previous_->constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    scoped_time_zone(const scoped_time_zone&) = delete;
    scoped_time_zone& operator=(const scoped_time_zone&) = delete;

private:
    std::optional<QByteArray> previous_;
};

// Central European time: UTC+1, daylight time (UTC+2) from the last Sunday of
// March 02:00 to the last Sunday of October 03:00.
inline constexpr const char* central_europe = "CET-1CEST,M3.5.0/2,M10.5.0/3";
// Eastern Australia: UTC+10, daylight time from the first Sunday of October
// to the first Sunday of April 03:00.
inline constexpr const char* eastern_australia = "AEST-10AEDT,M10.1.0,M4.1.0/3";

}  // namespace tarnvik::test
