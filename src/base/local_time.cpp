#include "base/local_time.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace tarnvik {

namespace {

// Asking the C library for a local time costs microseconds (it checks the
// zone file on every call), and an object list converts several times per
// entry. Offsets are kept per quarter of an hour instead: a quarter whose
// first and last second share an offset has that offset throughout, since
// no zone changes its offset twice within 15 minutes. A quarter with a
// change inside is never kept.
constexpr int64_t quarter = 900;

constexpr std::size_t most_kept = 1 << 16;

struct offset_memory {
    bool zone_set = false;
    std::string zone;                             // the TZ the offsets were found under
    std::unordered_map<int64_t, int> by_quarter;  // offset of each quarter kept
};

int offset_at(int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).offsetFromUtc();
}

}  // namespace

QDateTime local_datetime_of_unix(int64_t seconds) {
    thread_local offset_memory memory;
    // A changed TZ (tests set their own) makes every kept offset stale.
    const char* tz = std::getenv("TZ");
    if (memory.zone_set != (tz != nullptr) || (tz && memory.zone != tz)) {
        memory.zone_set = tz != nullptr;
        memory.zone = tz ? tz : "";
        memory.by_quarter.clear();
    }
    if (seconds < 0)
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset_at(seconds));
    const int64_t q = seconds / quarter;
    auto kept = memory.by_quarter.find(q);
    if (kept == memory.by_quarter.end()) {
        const int first = offset_at(q * quarter);
        if (first != offset_at(q * quarter + quarter - 1))
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset_at(seconds));
        if (memory.by_quarter.size() >= most_kept)
            memory.by_quarter.clear();
        kept = memory.by_quarter.emplace(q, first).first;
    }
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, kept->second);
}

}  // namespace tarnvik
