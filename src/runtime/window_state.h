#pragma once

class QWidget;

namespace tarnvik {

// The run time's window states.
enum class window_state { normal, minimized, maximized };

// The window that stands for `widget` on the screen: the MDI sub-window
// around a sheet, else the widget itself.
QWidget* window_of(QWidget* widget);

// The state of a window or sheet.
window_state window_state_of(QWidget* widget);

// Shows a window or sheet in `state`.
void set_window_state(QWidget* widget, window_state state);

}  // namespace tarnvik
