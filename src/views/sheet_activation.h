#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <utility>

#include "app/w_lib_frame.h"

namespace tarnvik {

// Runs `activate` each time `sheet` becomes the frame's active sheet, and at
// once when it already is: the sheet's activate event. The connection ends
// with the sheet.
template <class Activate>
void on_sheet_activated(w_lib_frame& frame, QWidget* sheet, Activate activate) {
    QObject::connect(frame.mdi_1(), &QMdiArea::subWindowActivated, sheet,
                     [sheet, activate](QMdiSubWindow* sub) {
                         if (sub != nullptr && sub->widget() == sheet)
                             activate();
                     });
    if (QMdiSubWindow* current = frame.mdi_1()->currentSubWindow();
        current != nullptr && current->widget() == sheet)
        activate();
}

}  // namespace tarnvik
