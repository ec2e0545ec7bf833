#include <gtest/gtest.h>

#include "base/local_time.h"
#include "support/scoped_time_zone.h"

namespace tarnvik {

TEST(local_time, applies_the_offset_in_force_at_the_instant) {
    struct Case {
        const char* zone;
        int64_t unix_time;
        QDateTime expected;  // local clock time
        int offset;          // seconds east of UTC
    };
    const Case cases[] = {
        // summer and winter in the same zone, whatever the date of the call
        {test::central_europe, 1719835200, {{2024, 7, 1}, {14, 0}}, 7200},
        {test::central_europe, 1705320000, {{2024, 1, 15}, {13, 0}}, 3600},
        {test::central_europe, 0, {{1970, 1, 1}, {1, 0}}, 3600},
        {test::central_europe, 4294967295, {{2106, 2, 7}, {7, 28, 15}}, 3600},
        // the southern summer is in January
        {test::eastern_australia, 1705320000, {{2024, 1, 15}, {23, 0}}, 39600},
        {test::eastern_australia, 1719835200, {{2024, 7, 1}, {22, 0}}, 36000},
        {"UTC0", 86399, {{1970, 1, 1}, {23, 59, 59}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.unix_time);
        const test::scoped_time_zone zone(c.zone);
        const QDateTime local = local_datetime_of_unix(c.unix_time);
        EXPECT_EQ(local.date(), c.expected.date());
        EXPECT_EQ(local.time(), c.expected.time());
        EXPECT_EQ(local.offsetFromUtc(), c.offset);
        EXPECT_EQ(local.toSecsSinceEpoch(), c.unix_time);
    }
}

TEST(local_time, the_repeated_autumn_hour_keeps_both_instants_apart) {
    const test::scoped_time_zone zone(test::central_europe);
    // 2024-10-27 00:30 and 01:30 UTC both read 02:30 on the local clock.
    const QDateTime first = local_datetime_of_unix(1729989000);
    const QDateTime second = local_datetime_of_unix(1729992600);
    EXPECT_EQ(first.time(), QTime(2, 30));
    EXPECT_EQ(second.time(), QTime(2, 30));
    EXPECT_EQ(first.offsetFromUtc(), 7200);
    EXPECT_EQ(second.offsetFromUtc(), 3600);
    EXPECT_LT(first, second);
}

}  // namespace tarnvik

namespace tarnvik {

TEST(local_time, kept_offsets_follow_changes_of_offset_and_of_zone) {
    // A change at an odd second, so that it falls inside a quarter of an hour.
    const char* odd_change = "CET-1CEST,M3.5.0/2:07:31,M10.5.0/3:00:17";
    const int64_t spring = 1711846051;  // 2024-03-31 00:07:31 UTC: the change
    const int64_t autumn = 1729990817;  // 2024-10-27 01:00:17 UTC: the change back
    for (int round = 0; round < 2; ++round) {
        for (const char* zone : {odd_change, test::central_europe, "UTC0"}) {
            SCOPED_TRACE(zone);
            const test::scoped_time_zone tz(zone);
            for (const int64_t change : {spring, autumn}) {
                for (int64_t t = change - 1000; t <= change + 1000; t += 7) {
                    const QDateTime direct = QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime);
                    const QDateTime local = local_datetime_of_unix(t);
                    ASSERT_EQ(local.offsetFromUtc(), direct.offsetFromUtc()) << t;
                    ASSERT_EQ(local.toSecsSinceEpoch(), t);
                }
            }
        }
    }
}

}  // namespace tarnvik
