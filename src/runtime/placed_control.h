#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include "runtime/units.h"

namespace tarnvik {

// Names `control` as its window's scripts do and places it at a position and
// size given in window units; gives it back.
template <class W>
W* placed(W* control, const char* name, const QRect& units) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(units_to_pixels(units));
    return control;
}

}  // namespace tarnvik
