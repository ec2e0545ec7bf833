#pragma once

#include <QString>

class QObject;

namespace tarnvik {

// The run time's ClassName: for a window, a sheet or a non-visual object the
// name of its class (without the namespace); for a control or a menu item,
// which the program names by its instance, the object name when it has one.
QString class_name(const QObject* object);

}  // namespace tarnvik
