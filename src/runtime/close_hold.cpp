#include "close_hold.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace tarnvik {

close_hold::close_hold(QWidget& widget) {
    // Up through the parents, past windows too: a sheet's frame, a preview's
    // frame, whose close would delete what the job reads.
    for (QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        w->installEventFilter(this);
        held_.emplace_back(w);
    }
}

close_hold::~close_hold() {
    for (const QPointer<QWidget>& w : held_)
        if (w)
            w->removeEventFilter(this);
    // Posted, so that whoever ends the job is done with it before a window
    // closes.
    for (const QPointer<QWidget>& w : refused_)
        if (w)
            QTimer::singleShot(0, w.data(), [w] {
                if (w)
                    w->close();
            });
}

bool close_hold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr &&
        std::find(refused_.begin(), refused_.end(), QPointer<QWidget>(widget)) == refused_.end())
        refused_.emplace_back(widget);
    event->ignore();
    return true;
}

}  // namespace tarnvik
