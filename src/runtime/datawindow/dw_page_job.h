#pragma once

#include "dw_report.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace tarnvik {

// A print or PDF job's progress on the interface thread: after each page it
// shows how far the job is and, when `interval_ms` have passed since the
// event loop last turned, turns it, so that the window stays drawn and a
// Cancel click reaches cancel() within one page. The first page always turns
// it, so that a progress window appears at once, and so does the last, so
// that the window shows the whole count while the job ends.
class dw_page_job {
public:
    // `show` is told done/count after each page, and whether the job writes
    // its pages again (see dw_report::page_progress); the event loop turns
    // whenever `interval_ms` have passed since it last turned.
    explicit dw_page_job(std::function<void(int done, int count, bool again)> show = {},
                         int interval_ms = 30);

    // How a window tells the count: "Page 3 of 12", and where the job
    // writes its pages again, "Writing again: page 3 of 12".
    static QString count_text(int done, int count, bool again);

    // Hand this to dw_report::print or save_pdf when the job starts. It
    // refers to this job, which must outlive the print or PDF call.
    dw_report::page_progress progress();
    // The job stops before its next page.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // The job has ended: the time since the loop last turned counts as a
    // gap, as the loop waited that long too.
    void ended();
    // The longest wall time between two turns of the event loop (the job's
    // start, when progress() is taken, and its end count as turns), in
    // milliseconds.
    double longest_gap_ms() const { return longest_gap_ms_; }

private:
    bool page_done(int done, int count, bool again);

    std::function<void(int, int, bool)> show_;
    int interval_ms_;
    bool cancelled_ = false;
    bool turned_ = false;
    QElapsedTimer since_turn_;
    double longest_gap_ms_ = 0;
};

}  // namespace tarnvik
