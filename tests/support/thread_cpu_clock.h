#pragma once

// The CPU time the calling thread has used, as a std::chrono clock: what a
// piece of work costs the thread that does it, whatever else the machine runs
// beside it. A test that bounds how long the program takes measures with it,
// so that a shared machine that preempts the test does not count as work the
// program did.

#include <chrono>
#include <ctime>

namespace tarnvik::test {

struct thread_cpu_clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<thread_cpu_clock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
};

}  // namespace tarnvik::test
