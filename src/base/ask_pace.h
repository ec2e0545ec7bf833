#pragma once

#include <cstdint>

namespace tarnvik {

// When a loop over a file's records asks for its Cancel: by the time gone
// since its last question, not by a count of records alone. What a record
// costs varies by far more than its bytes tell (fresh memory's first touch,
// a local time's zone, a machine whose other cores are busy), so that a
// count that asks often enough on one machine left a hundred milliseconds
// between two questions on another. The clock is looked at every few
// records (a look costs tens of nanoseconds, a record a microsecond or
// more), and a question is due once interval_ns has gone since the last
// one, or since the pace began.
class ask_pace {
public:
    // The time between two questions: well inside the 50 ms a read may go
    // without one, with room for the records of one look and a busy
    // machine's waits, which a monotonic clock counts too.
    static constexpr int64_t interval_ns = 5'000'000;

    // A pace that looks at the clock every `records_per_look` records.
    explicit ask_pace(uint32_t records_per_look = 16);

    // Called once per record: whether a question is due now. When it is,
    // the next one is due an interval from now.
    bool due() {
        if (--left_ > 0)
            return false;
        left_ = per_look_;
        return due_by_clock();
    }

    // The clock every pace reads, in nanoseconds of a monotonic clock: the
    // system's, or for a test that gives records a cost of its own, that
    // test's (null: the system's again). Set while no read runs.
    using clock_function = int64_t (*)();
    static void set_clock(clock_function clock);

private:
    bool due_by_clock();

    uint32_t per_look_;
    uint32_t left_;
    int64_t next_ns_;
};

}  // namespace tarnvik
