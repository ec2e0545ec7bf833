#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "core/unv_library.h"

class QProgressDialog;
class QWidget;

namespace tarnvik {

// The progress of a walk over a whole library file that runs on the
// user-interface thread, as the cross-reference's read of every block does.
// The event loop turns every few milliseconds meanwhile, so that the windows
// repaint; user input waits until, once the walk has taken a second, a
// window-modal progress window with Cancel opens over the window of `owner`.
// It keeps the user away from that window while the walk runs, and its
// Cancel stops the walk. A walk of less than a second shows nothing.
class library_walk_progress {
public:
    library_walk_progress(QWidget& owner, const QString& title, const QString& label);
    ~library_walk_progress();
    library_walk_progress(const library_walk_progress&) = delete;
    library_walk_progress& operator=(const library_walk_progress&) = delete;

    // The callback to hand to the walk; it refers to this object, which must
    // outlive the walk.
    unv_library::walk_progress progress();
    // The walk stops at its next report.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // How long a walk runs before the progress window opens, and the most
    // time between two turns of the event loop, in milliseconds.
    static constexpr qint64 show_after_ms = 1000;
    static constexpr qint64 turn_interval_ms = 30;

private:
    bool report(int64_t done, int64_t total);
    void open_window();

    QPointer<QWidget> owner_;
    QString title_;
    QString label_;
    QPointer<QProgressDialog> window_;
    QElapsedTimer since_start_;
    QElapsedTimer since_turn_;
    bool cancelled_ = false;
};

}  // namespace tarnvik
