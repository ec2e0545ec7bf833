#include "library_walk_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>
#include <algorithm>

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

unv_library::walk_progress library_walk_progress::progress() {
    return [this](int64_t done, int64_t total) { return report(done, total); };
}

bool library_walk_progress::report(int64_t done, int64_t total) {
    if (cancelled_)
        return false;
    if (since_turn_.elapsed() < turn_interval_ms)
        return true;
    if (!window_ && since_start_.elapsed() >= show_after_ms)
        open_window();
    if (window_ && total > 0)
        window_->setValue(
            static_cast<int>(std::clamp<int64_t>(done, 0, total) * bar_steps / total));
    // Before the window is there nothing may reach the owner's window: a
    // click could close the sheet whose library the walk reads. The window,
    // once open, keeps the user away from it by its modality.
    QCoreApplication::processEvents(window_ ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents);
    since_turn_.restart();
    return !cancelled_;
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
    QObject::connect(window_, &QProgressDialog::canceled, window_, [this] { cancelled_ = true; });
    window_->show();
}

}  // namespace tarnvik
