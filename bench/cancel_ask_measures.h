// How long a read goes without asking for its Cancel: the longest stretch of
// the reading thread's own time (CLOCK_THREAD_CPUTIME_ID, so that a busy
// machine's waits for the processor do not count, while what the work costs
// there does) between two questions of a read, the start and the end of the
// read counted as questions. A read asks at least every 50 ms of its
// thread's time, so that a Cancel is heard at once on a quiet machine and
// soon on a busy one.
//
// Each read is measured in a fresh copy of the running program, as the
// first read of its process: a first read pays for what later ones find
// ready (memory the process has touched before, tables it has loaded), and
// a process that has just written the library it reads has its memory
// warm. The library is written by the benchmark's own process beforehand.
// Reported per benchmark as counters: the median and the longest of the
// reads' longest stretches, and the questions one read asks.
#pragma once

#include <time.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "child_output.h"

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

// The child's side: `read(ask)` once, `ask` the read's question of its
// Cancel (always "go on"), printed as "<longest stretch in ms> <questions>".
// 1 when the read failed.
inline int print_ask_stretches(const std::function<bool(const std::function<bool()>&)>& read) {
    ask_stretches stretches;
    const bool done = read([&stretches] { return stretches.ask(); });
    stretches.ask();  // the read's end
    if (!done)
        return 1;
    std::printf("%.3f %lld\n", stretches.longest_ms(), static_cast<long long>(stretches.asks()));
    return 0;
}

// Per iteration one read in a fresh copy of this program started with
// `args`, whose main hands them to print_ask_stretches' read; reports the
// reads' stretches. A child that failed skips the benchmark.
inline void measure_ask_stretches_in_children(benchmark::State& state,
                                              const std::vector<QByteArray>& args) {
    std::vector<double> longest;
    long long asks = 0;
    for (auto _ : state) {
        const std::string text = output_of_child(args);
        double ms = -1;
        if (std::sscanf(text.c_str(), "%lf %lld", &ms, &asks) != 2 || ms < 0) {
            state.SkipWithError("the reading process failed");
            return;
        }
        longest.push_back(ms);
    }
    std::sort(longest.begin(), longest.end());
    state.counters["median_longest_ms"] = longest[longest.size() / 2];
    state.counters["longest_ms"] = longest.back();
    state.counters["asks"] = static_cast<double>(asks);
}

}  // namespace tarnvik::bench
