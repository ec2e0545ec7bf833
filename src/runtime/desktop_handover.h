#pragma once

#include <QUrl>
#include <functional>

namespace tarnvik {

// Hands a file to the desktop, which opens it in the program the user chose
// for its kind. Nothing is ever executed by the program itself. Tests install
// their own hand-over so that no desktop program starts.
class desktop_handover {
public:
    using handler = std::function<bool(const QUrl& url)>;

    // Opens `url` through the installed hand-over: true when it was taken.
    static bool open_url(const QUrl& url);
    // Installs `fn` until the next call; an empty function restores the
    // desktop's own (QDesktopServices::openUrl).
    static void set_handler(handler fn);
};

}  // namespace tarnvik
