#include "busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tarnvik {

busy_cursor::busy_cursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    set_ = true;
}

busy_cursor::~busy_cursor() {
    if (set_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace tarnvik
