#pragma once

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

#include "app/w_lib_frame.h"

namespace tarnvik {

// Runs a function each time the frame it watches becomes the active window.
// It lives as a child of its owner and ends with it.
class frame_activation_watch : public QObject {
public:
    frame_activation_watch(QWidget& frame, QObject& owner, std::function<void()> activated)
        : QObject(&owner), activated_(std::move(activated)) {
        frame.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            activated_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> activated_;
};

// Runs `activate` each time `sheet` becomes the frame's active sheet, and at
// once when it already is: the sheet's activate event. The frame coming back
// to the front with the sheet still its current one (after a window of its
// own, such as a block dump, was active) activates the sheet again, since the
// other window set the frame's items for itself. The connection ends with the
// sheet.
template <class Activate>
void on_sheet_activated(w_lib_frame& frame, QWidget* sheet, Activate activate) {
    QObject::connect(frame.mdi_1(), &QMdiArea::subWindowActivated, sheet,
                     [sheet, activate](QMdiSubWindow* sub) {
                         if (sub != nullptr && sub->widget() == sheet)
                             activate();
                     });
    QMdiArea* area = frame.mdi_1();
    new frame_activation_watch(frame, *sheet, [area, sheet, activate] {
        if (QMdiSubWindow* current = area->currentSubWindow();
            current != nullptr && current->widget() == sheet)
            activate();
    });
    if (QMdiSubWindow* current = frame.mdi_1()->currentSubWindow();
        current != nullptr && current->widget() == sheet)
        activate();
}

}  // namespace tarnvik
