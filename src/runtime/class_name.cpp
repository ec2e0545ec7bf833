#include "class_name.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>

namespace tarnvik {

namespace {

bool is_window(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr)
        return false;
    return widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget->parentWidget());
}

}  // namespace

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
