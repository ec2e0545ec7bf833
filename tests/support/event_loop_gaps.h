#pragma once

// Measures how long the user-interface thread goes between two turns of its
// event loop. A zero-interval timer fires on every turn; the gap between two
// firings is taken in the thread's own CPU time, so that a shared machine
// that preempts the test does not count as work the program did.

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "support/thread_cpu_clock.h"

namespace tarnvik::test {

class event_loop_gaps {
public:
    event_loop_gaps() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }

    // Starts measuring from now; clears what an earlier run measured.
    void start() {
        longest_ms_ = 0;
        last_ms_ = thread_cpu_ms();
        timer_.start();
    }
    // Stops measuring; counts the gap up to now.
    void stop() {
        if (!timer_.isActive())
            return;
        turn();
        timer_.stop();
    }
    // The longest gap, in milliseconds of the thread's CPU time.
    double longest_ms() const { return longest_ms_; }

private:
    static double thread_cpu_ms() {
        return std::chrono::duration<double, std::milli>(thread_cpu_clock::now().time_since_epoch())
            .count();
    }
    void turn() {
        const double now = thread_cpu_ms();
        longest_ms_ = std::max(longest_ms_, now - last_ms_);
        last_ms_ = now;
    }

    QTimer timer_;
    double longest_ms_ = 0;
    double last_ms_ = 0;
};

}  // namespace tarnvik::test
