/*
 * Finds the window around a control by climbing its parents.
 */
#include "lists/list_window.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace tarnvik {

QWidget* list_window(const QWidget* control) {
    if (control == nullptr)
        return nullptr;
    for (QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget()) {
        // For a sheet this stops at the widget inside the QMdiSubWindow, not at the subwindow
        // itself.
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p->parentWidget()) != nullptr)
            return p;
    }
    return nullptr;
}

}  // namespace tarnvik
