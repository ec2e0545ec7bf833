#pragma once

#include <QUrl>
#include <functional>

namespace tarnvik {

// Hands a file to the desktop, which opens it in the program the user chose
// for its kind. Nothing is ever executed by the program itself. The opener
// and the viewer it starts get the system's default signals, not what the
// program set for itself (base/child_process.h). Tests install
// their own hand-over so that no desktop program starts.
class desktop_handover {
public:
    using handler = std::function<bool(const QUrl& url)>;
    using late_failure = std::function<void()>;

    // Opens `url` through the installed hand-over: true when it was taken.
    // A local file goes to the desktop's opener (xdg-open), which finds the
    // viewer only after it has started: when it then ends without one,
    // `on_late_failure` runs from the event loop.
    static bool open_url(const QUrl& url, late_failure on_late_failure = {});
    // Installs `fn` until the next call; an empty function restores the
    // desktop's own.
    static void set_handler(handler fn);
};

}  // namespace tarnvik
