#include "library_walk_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace tarnvik {

namespace {

// The bar's steps: a tenth of a percent each.
constexpr int bar_steps = 1000;

}  // namespace

library_walk_progress::library_walk_progress(QWidget& owner, const QString& title,
                                             const QString& label)
    : owner_(&owner), title_(title), label_(label) {
    since_start_.start();
    since_turn_.start();
}

library_walk_progress::~library_walk_progress() {
    if (window_) {
        QObject::disconnect(window_, &QProgressDialog::canceled, nullptr, nullptr);
        window_->hide();
        window_->deleteLater();
    }
}

void library_walk_progress::run(const work& job) {
    // What the walk's thread tells: how far it is, and that it has ended.
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};
    std::mutex mutex;
    std::condition_variable ended_changed;
    bool ended = false;
    std::exception_ptr failure;
    std::thread thread;
    try {
        thread = std::thread([&] {
            try {
                job([&](int64_t walked, int64_t length) {
                    done.store(walked, std::memory_order_relaxed);
                    total.store(length, std::memory_order_relaxed);
                    return !cancelled_;
                });
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex);
                ended = true;
            }
            ended_changed.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit of them): the walk runs
        // here, and its reports turn the event loop.
        here_ = true;
        job([this](int64_t walked, int64_t length) { return report(walked, length); });
        return;
    }
    // The loop turns whenever the thread has not ended within the interval,
    // and not again once it has: what the thread made is taken at once.
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended_changed.wait_for(lock, std::chrono::milliseconds(beside_turn_interval_ms),
                                       [&] { return ended; }))
                break;
        }
        turn(done.load(std::memory_order_relaxed), total.load(std::memory_order_relaxed));
    }
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void library_walk_progress::making(const QString& label) {
    {
        const std::lock_guard lock(making_mutex_);
        making_label_ = label;
    }
    making_told_ = true;
    // Where the work runs on this thread, the window says it before the
    // making starts. Only an open window is turned for it: a walk too short
    // to show one paints nothing more than it did.
    if (here_ && window_)
        turn(0, 0);
}

bool library_walk_progress::report(int64_t done, int64_t total) {
    if (cancelled_)
        return false;
    if (since_turn_.elapsed() < turn_interval_ms)
        return true;
    turn(done, total);
    return !cancelled_;
}

void library_walk_progress::turn(int64_t done, int64_t total) {
    if (!window_ && !cancelled_ && since_start_.elapsed() >= show_after_ms)
        open_window();
    if (window_ && cancelled_ && window_->isVisible())
        window_->hide();  // a cancel from elsewhere (the sheet closing) closes it too
    if (window_ && !cancelled_) {
        if (making_told_ && !making_shown_) {
            const std::lock_guard lock(making_mutex_);
            window_->setLabelText(making_label_);
            window_->setRange(0, 0);
            making_shown_ = true;
        } else if (!making_shown_ && total > 0) {
            window_->setValue(
                static_cast<int>(std::clamp<int64_t>(done, 0, total) * bar_steps / total));
        }
    }
    // Before the window is there nothing may reach the owner's window: a
    // click could close the sheet whose library the walk reads. The window,
    // once open, keeps the user away from it by its modality; once
    // cancelled it is gone, and input waits again until the work has ended.
    QCoreApplication::processEvents(window_ && !cancelled_ ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
    since_turn_.restart();
}

void library_walk_progress::open_window() {
    if (!owner_)
        return;
    window_ = new QProgressDialog(label_, QStringLiteral("Cancel"), 0, bar_steps, owner_->window());
    window_->setObjectName(QStringLiteral("walk_progress"));
    window_->setWindowTitle(title_);
    window_->setWindowModality(Qt::WindowModal);
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    window_->setMinimumDuration(0);
    // Cancel closes the window at once: the work still under way off this
    // thread ends unseen, and its result is thrown away.
    QObject::connect(window_, &QProgressDialog::canceled, window_, [this] {
        cancelled_ = true;
        window_->hide();
    });
    window_->show();
}

}  // namespace tarnvik
