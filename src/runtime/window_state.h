#pragma once

class QObject;
class QWidget;

namespace tarnvik {

// The run time's window states.
enum class window_state { normal, minimized, maximized };

// Whether `object` is a window in the run time's sense: a top-level window or
// a sheet inside the frame (the widget an MDI sub-window holds).
bool is_window(const QObject* object);

// The window that holds a control: the first of its parents that is a
// window, walking past the containers between them (splitters, tab pages,
// user objects). Null when no parent is a window.
QWidget* parent_window(const QWidget* control);

// The window that stands for `widget` on the screen: the MDI sub-window
// around a sheet, else the widget itself.
QWidget* window_of(QWidget* widget);

// The state of a window or sheet.
window_state window_state_of(QWidget* widget);

// Shows a window or sheet in `state`.
void set_window_state(QWidget* widget, window_state state);

}  // namespace tarnvik
