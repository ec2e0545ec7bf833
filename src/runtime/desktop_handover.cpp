#include "desktop_handover.h"

#include <QDesktopServices>

namespace tarnvik {

namespace {

desktop_handover::handler& installed() {
    static desktop_handover::handler fn;
    return fn;
}

}  // namespace

bool desktop_handover::open_url(const QUrl& url) {
    if (const handler& fn = installed())
        return fn(url);
    return QDesktopServices::openUrl(url);
}

void desktop_handover::set_handler(handler fn) {
    installed() = std::move(fn);
}

}  // namespace tarnvik
