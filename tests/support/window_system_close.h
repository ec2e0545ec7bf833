#pragma once

// The window system's close of a window, as a click on its close box (or the
// window manager's Alt+F4) gives it to the program: queued in Qt's window
// system events, where Qt drops it for a window that a modal one blocks, as
// it does for the real one. QWindow::close() is no stand-in: it passes by
// that check. Qt's platform entry is not in its public headers, so it is
// declared here as libQt6Gui exports it; the offscreen platform has no other
// way to a close from the window system.

#include <QWindow>

class QWindowSystemInterface {
public:
    struct AsynchronousDelivery {};
    template <typename Delivery>
    static bool handleCloseEvent(QWindow* window);
};

namespace tarnvik::test {

// Queues the window system's close of `window`; it reaches the window at the
// event loop's next turn, unless Qt drops it.
inline void window_system_close(QWindow* window) {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
}

}  // namespace tarnvik::test
