#include "base/local_time.h"

namespace tarnvik {

QDateTime local_datetime_of_unix(int64_t seconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

}  // namespace tarnvik
