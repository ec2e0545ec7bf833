#pragma once

// The clock every ask_pace reads (base/ask_pace.h), held by a test while an
// object of these lives, so that the questions a read asks by the time gone
// are the test's to know whatever the machine's speed.

#include <atomic>
#include <cstdint>

#include "base/ask_pace.h"

namespace tarnvik::test {

// A clock that stands still: a read asks by the count of its rows alone.
class still_ask_clock {
public:
    still_ask_clock() {
        ask_pace::set_clock([] { return int64_t{0}; });
    }
    ~still_ask_clock() { ask_pace::set_clock(nullptr); }
    still_ask_clock(const still_ask_clock&) = delete;
    still_ask_clock& operator=(const still_ask_clock&) = delete;
};

// A clock that moves by what each look at it costs, as `cost_ns(look)` gives
// it for the look's number (0 for the first): the records between two looks
// cost that much. now() is the time it shows, without a look.
template <int64_t (*cost_ns)(int64_t look)>
class costed_ask_clock {
public:
    costed_ask_clock() {
        looks_ = 0;
        now_ = 0;
        ask_pace::set_clock([] { return now_ += cost_ns(looks_++); });
    }
    ~costed_ask_clock() { ask_pace::set_clock(nullptr); }
    costed_ask_clock(const costed_ask_clock&) = delete;
    costed_ask_clock& operator=(const costed_ask_clock&) = delete;

    static int64_t now() { return now_; }
    static int64_t looks() { return looks_; }

private:
    static inline std::atomic<int64_t> looks_{0};
    static inline std::atomic<int64_t> now_{0};
};

}  // namespace tarnvik::test
