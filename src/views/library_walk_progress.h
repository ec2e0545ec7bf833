#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/unv_library.h"

class QProgressDialog;
class QWidget;

namespace tarnvik {

// The progress of a walk over a whole library file, as the cross-reference's
// read of every block, together with what is made of the walk's records. The
// walk runs on a thread of its own while the user-interface thread turns its
// event loop every few milliseconds, so that the windows repaint; user input
// waits until, once the walk has taken a second, a window-modal progress
// window with Cancel opens over the window of `owner`. It keeps the user away
// from that window until the work has ended, and its Cancel stops the walk
// and closes it at once, while what is being made of the walk ends off the
// window. Work of less than a second shows nothing.
class library_walk_progress {
public:
    library_walk_progress(QWidget& owner, const QString& title, const QString& label);
    ~library_walk_progress();
    library_walk_progress(const library_walk_progress&) = delete;
    library_walk_progress& operator=(const library_walk_progress&) = delete;

    // The work: the walk, handed the callback to give it, and whatever is
    // made of its records. It may ask cancelled() between its steps.
    using work = std::function<void(const unv_library::walk_progress&)>;
    // Runs `job` on a thread of its own and returns once it has, turning
    // this thread's event loop meanwhile; the bar follows the walk's reports.
    // Where no thread can be had, `job` runs here, and the walk's reports
    // turn the event loop. What `job` throws is thrown here.
    void run(const work& job);

    // The walk has ended and what is made of its records is being made: the
    // window says `label`, with a bar that tells no share (making the rows of
    // millions of blocks takes seconds, with no steps to report). From the
    // work's thread.
    void making(const QString& label);

    // The walk stops at its next report. From any thread.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // How long a walk runs before the progress window opens, the most time
    // between two turns of the event loop while the walk runs here, and
    // while it runs on a thread of its own, in milliseconds.
    static constexpr qint64 show_after_ms = 1000;
    static constexpr qint64 turn_interval_ms = 30;
    static constexpr qint64 beside_turn_interval_ms = 10;

private:
    // The callback for a walk on this thread: turns the event loop now and
    // then.
    bool report(int64_t done, int64_t total);
    // One turn of the event loop, the bar at `done` of `total` bytes and the
    // window opened once the walk has taken its time.
    void turn(int64_t done, int64_t total);
    void open_window();

    QPointer<QWidget> owner_;
    QString title_;
    QString label_;
    QPointer<QProgressDialog> window_;
    // What making() told, for this thread to show at its next turn.
    std::mutex making_mutex_;
    QString making_label_;
    std::atomic<bool> making_told_{false};
    bool making_shown_ = false;
    bool here_ = false;  // the work runs on this thread
    QElapsedTimer since_start_;
    QElapsedTimer since_turn_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace tarnvik
