#include "base/ask_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/ask_clock.h"

namespace tarnvik {

namespace {

// Every look at the clock finds a millisecond gone.
int64_t a_millisecond_a_look(int64_t) {
    return 1'000'000;
}

// The clock is looked at once every so many records, and a question is due
// at the first look that finds the interval gone since the pace began or
// since the last question, whatever the records' count.
TEST(ask_pace, a_question_is_due_once_its_time_has_gone) {
    using clock = test::costed_ask_clock<a_millisecond_a_look>;
    constexpr int64_t looks_per_question = ask_pace::interval_ns / 1'000'000;
    for (const uint32_t per_look : {1u, 16u}) {
        SCOPED_TRACE(per_look);
        const clock costed;
        ask_pace pace(per_look);
        const int64_t begun = clock::looks();
        std::vector<int64_t> due_at;  // the records at which a question was due
        for (int64_t record = 1; record <= 4 * looks_per_question * per_look; ++record)
            if (pace.due())
                due_at.push_back(record);
        EXPECT_EQ(clock::looks() - begun, 4 * looks_per_question);
        const int64_t every = looks_per_question * per_look;
        EXPECT_EQ(due_at, (std::vector<int64_t>{every, 2 * every, 3 * every, 4 * every}));
    }
}

}  // namespace

}  // namespace tarnvik
