/*
 * Stores window sizes in the INI file and gives them back, treating an MDI sheet by its
 * normal-state size. A sheet must first go through track, which hangs a tracker on its sub-window;
 * tracker and static functions then share state through dynamic properties on that sub-window.
 * Restoring reads the INI values and passes them to set_normal_size, which applies them at once or
 * parks them until the sheet's state turns normal. Saving reads the live size or, for a maximized
 * or minimized sheet, the noted one.
 */
#include "unv_win_srv.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "runtime/class_name.h"
#include "runtime/units.h"
#include "runtime/window_state.h"

namespace tarnvik {

namespace {

const char* const normal_size_property = "tarnvik_normal_size";
// Valid while a size waits for the sheet to become normal; an invalid QVariant means nothing is
// waiting.
const char* const pending_size_property = "tarnvik_pending_size";
const char* const tracked_property = "tarnvik_size_tracked";

bool in_normal_state(const QWidget* window) {
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

// Notes a sub-window's size whenever it changes in the normal state.
class normal_size_tracker : public QObject {
public:
    // The sub-window is the tracker's parent, so it deletes the tracker and sub_ needs no null
    // check. A sheet already normal gets its size noted here, as no resize may follow.
    explicit normal_size_tracker(QMdiSubWindow* sub) : QObject(sub), sub_(sub) {
        sub->installEventFilter(this);
        if (in_normal_state(sub))
            sub->setProperty(normal_size_property, sub->size());
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates now) {
                    if (now & (Qt::WindowMinimized | Qt::WindowMaximized))
                        return;
                    const QVariant pending = sub_->property(pending_size_property);
                    if (pending.isValid()) {
                        // Cleared before the resize, so that a later return to normal does not
                        // apply the old size over one the user has chosen since.
                        sub_->setProperty(pending_size_property, QVariant());
                        sub_->resize(pending.toSize());
                        unv_win_srv::keep_inside_area(sub_);
                    }
                });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Resizes that arrive while the sheet is maximized or minimized are skipped, otherwise
        // they would overwrite the size to be saved. The event is passed on in either case.
        if (watched == sub_ && event->type() == QEvent::Resize && in_normal_state(sub_))
            sub_->setProperty(normal_size_property, sub_->size());
        return false;
    }

private:
    QMdiSubWindow* sub_;
};

// The noted size counts while a sub-window is not normal; one without a note answers its current
// size. Other windows rely on Qt's normalGeometry instead.
QSize normal_size(QWidget* window) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        const QVariant tracked = sub->property(normal_size_property);
        if (tracked.isValid() && !in_normal_state(sub))
            return tracked.toSize();
        return sub->size();
    }
    if (!in_normal_state(window))
        return window->normalGeometry().size();
    return window->size();
}

}  // namespace

void unv_win_srv::track(QMdiSubWindow* sub) {
    if (sub == nullptr || sub->property(tracked_property).toBool())
        return;
    sub->setProperty(tracked_property, true);
    new normal_size_tracker(sub);
}

int16_t unv_win_srv::of_restoresize(QWidget* aw_window) {
    if (aw_window == nullptr)
        return failure;
    const QString section = class_name(aw_window);
    if (section.isEmpty())
        return failure;
    // A missing key reads as the default 0, which the check below turns into a failure, so the
    // window keeps the size it has.
    const int16_t width = gnv_app()->uf_profileint(section, QStringLiteral("Width"), 0);
    const int16_t height = gnv_app()->uf_profileint(section, QStringLiteral("Height"), 0);
    if (width < 1 || height < 1)
        return failure;
    set_normal_size(aw_window, units_to_pixels(QSize(width, height)));
    return success;
}

void unv_win_srv::set_normal_size(QWidget* aw_window, QSize size) {
    QWidget* window = window_of(aw_window);
    if (window == nullptr)
        return;
    if (in_normal_state(window)) {
        window->resize(size);
        keep_inside_area(qobject_cast<QMdiSubWindow*>(window));
        return;
    }
    // Keep the state the sheet took from the frame; the size applies once it
    // is shown normal, and until then it is the size the sheet stores.
    window->setProperty(pending_size_property, size);
    window->setProperty(normal_size_property, size);
}

void unv_win_srv::keep_inside_area(QMdiSubWindow* sub) {
    if (sub == nullptr || !in_normal_state(sub) || sub->mdiArea() == nullptr)
        return;
    // Before the frame shows, its area has no size to keep to yet.
    QMdiArea* area = sub->mdiArea();
    if (!area->isVisible())
        return;
    const QRect view = area->viewport()->rect();
    QRect place = sub->geometry();
    // Shrinking comes first: it keeps each upper bound below from falling under its lower one,
    // which std::clamp requires. In a view 800 wide, a sheet 300 wide at left 700 moves to 500;
    // one 1000 wide becomes 800 wide at left 0.
    place.setSize(place.size().boundedTo(view.size()));
    place.moveLeft(
        std::clamp(place.left(), view.left(), view.left() + view.width() - place.width()));
    place.moveTop(std::clamp(place.top(), view.top(), view.top() + view.height() - place.height()));
    if (place != sub->geometry())
        sub->setGeometry(place);
}

int16_t unv_win_srv::of_savesize(QWidget* aw_window) {
    if (aw_window == nullptr)
        return failure;
    const QString section = class_name(aw_window);
    if (section.isEmpty())
        return failure;
    // The section is named after the sheet itself, but the size is taken from the window around
    // it.
    const QSize size = normal_size(window_of(aw_window));
    const int32_t width = pixels_to_units(size.width(), unit_conversion::x_pixels_to_units);
    const int32_t height = pixels_to_units(size.height(), unit_conversion::y_pixels_to_units);
    // Checked in 32 bits before the casts, so that a size beyond int16_t is refused rather than
    // stored wrapped.
    if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX)
        return failure;
    const int16_t width_rc =
        gnv_app()->uf_setprofileint(section, QStringLiteral("Width"), static_cast<int16_t>(width));
    // Height is written even when Width failed; the result needs both.
    const int16_t height_rc = gnv_app()->uf_setprofileint(section, QStringLiteral("Height"),
                                                          static_cast<int16_t>(height));
    return width_rc == 1 && height_rc == 1 ? success : failure;
}

}  // namespace tarnvik
