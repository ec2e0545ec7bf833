/*
 * Decides by elapsed time when a loop's next question is due, reading either the steady clock or a
 * process-wide replacement.
 */
#include "base/ask_pace.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tarnvik {

namespace {

std::atomic<ask_pace::clock_function> clock_override{nullptr};

int64_t now_ns() {
    if (const ask_pace::clock_function clock = clock_override.load(std::memory_order_relaxed))
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ask_pace::ask_pace(uint32_t records_per_look)
    : per_look_(std::max<uint32_t>(1, records_per_look)),
      left_(per_look_),
      next_ns_(now_ns() + interval_ns) {}

bool ask_pace::due_by_clock() {
    const int64_t now = now_ns();
    if (now < next_ns_)
        return false;
    // Counted from now, not from the missed deadline, so a look that comes 12 ms late brings one
    // question, not several in a row.
    next_ns_ = now + interval_ns;
    return true;
}

void ask_pace::set_clock(clock_function clock) {
    clock_override.store(clock);
}

}  // namespace tarnvik
