/*
 * Fixes the face and size, leaving weight and fallback to window_font.
 */
#include "tahoma_font.h"

#include <QString>

#include "runtime/window_font.h"

namespace tarnvik {

QFont tahoma_font(int weight) {
    return window_font(QStringLiteral("Tahoma"), 8, weight);
}

}  // namespace tarnvik
