// How long a read goes without asking for its Cancel: the longest stretch of
// the reading thread's own time (CLOCK_THREAD_CPUTIME_ID, so that a busy
// machine's waits for the processor do not count, while what the work costs
// there does) between two questions of a read, the start and the end of the
// read counted as questions. A read asks at least every 50 ms of its
// thread's time, so that a Cancel is heard at once on a quiet machine and
// soon on a busy one.
//
// Reported per read as counters: the longest stretch of the first read in
// the run (a first read of a process pays for what later ones find ready),
// the longest of all reads in the run, and the questions one read asks.
#pragma once

#include <time.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace tarnvik::bench {

// The calling thread's processor time, in nanoseconds.
inline int64_t thread_cpu_ns() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The stretches between the questions of one read, on the reading thread.
class ask_stretches {
public:
    ask_stretches() : last_(thread_cpu_ns()) {}

    // A question of the read (or its end): the stretch since the one before
    // ends here. Always "go on".
    bool ask() {
        const int64_t now = thread_cpu_ns();
        longest_ns_ = std::max(longest_ns_, now - last_);
        last_ = now;
        ++asks_;
        return true;
    }

    double longest_ms() const { return double(longest_ns_) / 1e6; }
    int64_t asks() const { return asks_; }

private:
    int64_t last_;
    int64_t longest_ns_ = 0;
    int64_t asks_ = 0;
};

// Runs `read(ask)` once per iteration, `ask` the read's question of its
// Cancel (always "go on"), and reports its stretches. `read` returns false
// when it failed, which skips the benchmark. What a read made is let go of
// by `let_go`, outside the stretches, before the next read and at the end:
// a view keeps what its read made, and frees it on its own time.
inline void measure_ask_stretches(benchmark::State& state,
                                  const std::function<bool(const std::function<bool()>&)>& read,
                                  const std::function<void()>& let_go = {}) {
    double first_ms = -1;
    double longest_ms = 0;
    int64_t asks = 0;
    for (auto _ : state) {
        if (let_go)
            let_go();
        ask_stretches stretches;
        const bool done = read([&stretches] { return stretches.ask(); });
        stretches.ask();  // the read's end
        if (!done) {
            state.SkipWithError("the read failed");
            return;
        }
        if (first_ms < 0)
            first_ms = stretches.longest_ms();
        longest_ms = std::max(longest_ms, stretches.longest_ms());
        asks = stretches.asks();
    }
    if (let_go)
        let_go();
    state.counters["first_longest_ms"] = first_ms;
    state.counters["longest_ms"] = longest_ms;
    state.counters["asks"] = static_cast<double>(asks);
}

}  // namespace tarnvik::bench
