#include "close_query.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

namespace tarnvik {

namespace {

// The innermost round that lives; rounds nest as their scopes do.
close_query* innermost = nullptr;

}  // namespace

close_query::close_query() : outer_(innermost) {
    innermost = this;
}

close_query::~close_query() {
    innermost = outer_;
}

bool close_query::ask(const QList<QPointer<QWidget>>& windows) {
    for (const QPointer<QWidget>& window : windows) {
        if (window.isNull())
            continue;
        // Accepted unless the window says otherwise: one that does not take
        // the event has no question to ask.
        QEvent query(event_type());
        query.setAccepted(true);
        QCoreApplication::sendEvent(window.data(), &query);
        if (!query.isAccepted())
            return false;
        if (window)
            agreed_.emplace_back(window);
    }
    return true;
}

bool close_query::agreed(const QWidget& window) {
    for (const close_query* round = innermost; round != nullptr; round = round->outer_)
        if (std::any_of(round->agreed_.begin(), round->agreed_.end(),
                        [&](const QPointer<QWidget>& w) { return w.data() == &window; }))
            return true;
    return false;
}

QEvent::Type close_query::event_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace tarnvik
