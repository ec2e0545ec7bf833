#include "dw_page_job.h"

#include <QCoreApplication>
#include <algorithm>

namespace tarnvik {

dw_page_job::dw_page_job(std::function<void(int, int, bool)> show, int interval_ms)
    : show_(std::move(show)), interval_ms_(std::max(0, interval_ms)) {}

QString dw_page_job::count_text(int done, int count, bool again) {
    return (again ? QCoreApplication::translate("dw_control", "Writing again: page %1 of %2")
                  : QCoreApplication::translate("dw_control", "Page %1 of %2"))
        .arg(done)
        .arg(count);
}

dw_report::page_progress dw_page_job::progress() {
    since_turn_.start();  // the job starts now: as if the loop had just turned
    return [this](int done, int count, bool again) { return page_done(done, count, again); };
}

bool dw_page_job::page_done(int done, int count, bool again) {
    if (!since_turn_.isValid())
        since_turn_.start();
    if (show_)
        show_(done, count, again);
    // The time since the last turn counts even when the job ends before the
    // next one: the loop waits for it as long.
    const qint64 waited = since_turn_.nsecsElapsed();
    longest_gap_ms_ = std::max(longest_gap_ms_, waited / 1e6);
    if (!turned_ || done == count || waited >= qint64(interval_ms_) * 1'000'000) {
        QCoreApplication::processEvents();
        since_turn_.start();
        turned_ = true;
    }
    return !cancelled_;
}

void dw_page_job::ended() {
    if (since_turn_.isValid())
        longest_gap_ms_ = std::max(longest_gap_ms_, since_turn_.nsecsElapsed() / 1e6);
}

}  // namespace tarnvik
