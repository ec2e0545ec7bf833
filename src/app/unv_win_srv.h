#pragma once

#include <QSize>
#include <cstdint>

class QMdiSubWindow;
class QWidget;

namespace tarnvik {

// Remembers the size of a window from one opening to the next: "Width" and
// "Height", in window units, in the INI section named after the window's
// class. A sheet's size is the size of its MDI sub-window in the normal
// state: a sheet that closes maximized or minimized stores the size it had
// last in the normal state, and a size restored to a maximized or minimized
// sheet waits until the sheet is shown normal again. A sheet never shown
// normal has the size it was given (its initial or restored one).
//
// A sheet that takes a size in the normal state, or that opens normal, lies
// wholly inside the MDI area: moved, and shrunk only where it is larger.
class unv_win_srv {
public:
    // Gives `aw_window` the size stored for its class: 1, or -1 when nothing
    // (or nothing positive) is stored.
    int16_t of_restoresize(QWidget* aw_window);
    // Stores the size of `aw_window` for its class: 1 when both values were
    // written, else -1.
    int16_t of_savesize(QWidget* aw_window);

    // Starts following the normal-state size of a sheet's sub-window. The frame
    // calls it for every sheet it opens.
    static void track(QMdiSubWindow* sub);

    // Gives `aw_window` (a sheet, or another window) `size` as its size in the
    // normal state: at once when it is shown normal, else when it next is.
    static void set_normal_size(QWidget* aw_window, QSize size);

    // Moves a sheet's sub-window shown normal wholly inside the MDI area's
    // viewport, and shrinks it only where it is larger than the viewport.
    static void keep_inside_area(QMdiSubWindow* sub);

    const int16_t success = 1;
    const int16_t failure = -1;
};

}  // namespace tarnvik
