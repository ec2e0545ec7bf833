#include "walked_sheet.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "runtime/window_state.h"
#include "views/udw_walked_list.h"

namespace tarnvik {

QString walked_sheet_title(const QString& filename, bool cancelled) {
    return cancelled ? filename + QStringLiteral(" (cancelled: the list is incomplete)") : filename;
}

bool close_after_walk(QWidget& sheet, udw_walked_list& list, QCloseEvent& event) {
    if (!list.walking())
        return false;
    event.ignore();
    list.cancel_walk();
    // The timer fires in the read's own turns of the event loop too, where
    // the close is put off again, until the reload has returned.
    QTimer::singleShot(0, &sheet, [&sheet] { window_of(&sheet)->close(); });
    return true;
}

}  // namespace tarnvik
