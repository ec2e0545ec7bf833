/*
 * Treats top-level windows and MDI sheets alike. The sub-window around a sheet carries its state,
 * so reading and setting a state both go through window_of first.
 */
#include "window_state.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace tarnvik {

bool is_window(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr)
        return false;
    // A sheet is a child widget, for which isWindow() is false; a sub-window as its direct parent
    // marks it.
    return widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget->parentWidget());
}

QWidget* parent_window(const QWidget* control) {
    if (control == nullptr)
        return nullptr;
    // The walk starts at the parent, so a control that is itself a window gets the window above
    // it, or null.
    for (QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (is_window(p))
            return p;
    }
    return nullptr;
}

QWidget* window_of(QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
        return sub;
    return widget;
}

window_state window_state_of(QWidget* widget) {
    const QWidget* window = window_of(widget);
    if (window == nullptr)
        return window_state::normal;
    // Tested before maximized because a widget can carry both flags at once; it then counts as
    // minimized.
    if (window->isMinimized())
        return window_state::minimized;
    if (window->isMaximized())
        return window_state::maximized;
    return window_state::normal;
}

void set_window_state(QWidget* widget, window_state state) {
    QWidget* window = window_of(widget);
    if (window == nullptr)
        return;
    switch (state) {
        case window_state::normal:
            window->showNormal();
            break;
        case window_state::minimized:
            window->showMinimized();
            break;
        case window_state::maximized:
            window->showMaximized();
            break;
    }
}

}  // namespace tarnvik
