#pragma once

class QWidget;

namespace tarnvik {

// The window that holds a list control: the first of its parents that is a
// window (a top-level window, or a sheet inside the frame), walking past the
// containers between them (splitters, tab pages, user objects). Null when no
// parent is a window.
QWidget* list_window(const QWidget* control);

}  // namespace tarnvik
