/*
 * Takes the class name for a window or an unnamed object and keeps what follows the last "::";
 * null gives an empty string.
 */
#include "class_name.h"

#include <QObject>
#include <QWidget>

#include "runtime/window_state.h"

namespace tarnvik {

QString class_name(const QObject* object) {
    if (object == nullptr)
        return {};
    if (!is_window(object) && !object->objectName().isEmpty())
        return object->objectName();
    QString name = QString::fromLatin1(object->metaObject()->className());
    const auto scope = name.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

}  // namespace tarnvik
