#pragma once

#include <QEvent>
#include <QList>
#include <QPointer>
#include <vector>

class QWidget;

namespace tarnvik {

// Closes several windows as one: every window that may refuse to close is
// asked first, and none closes unless every one agreed, so that a No keeps
// them all as they were. A window that may refuse answers the query event
// (event_type()) in its event(): it asks its question, when it has one,
// without closing, then accepts the event when it may close or ignores it
// when it stays. A window that does not take the event may close. While the
// round lives, a window that agreed closes without asking again: its
// closeEvent passes its question over when agreed(*this).
//
//   close_query round;
//   if (!round.ask(windows))
//       return;                // one said No: nothing has closed
//   ... close the windows: none asks a second time ...
class close_query {
public:
    close_query();
    ~close_query();
    close_query(const close_query&) = delete;
    close_query& operator=(const close_query&) = delete;

    // Asks `windows` in their order until one refuses: true when every one
    // agreed. A window that went meanwhile is passed over.
    bool ask(const QList<QPointer<QWidget>>& windows);

    // True while a round lives in which `window` agreed to close.
    static bool agreed(const QWidget& window);
    // The type of the query event.
    static QEvent::Type event_type();

private:
    std::vector<QPointer<QWidget>> agreed_;
    close_query* outer_;
};

}  // namespace tarnvik
