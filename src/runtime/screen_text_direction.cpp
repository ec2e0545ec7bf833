/*
 * Copies the application's layout direction, as it stands at the call, to a painter.
 */
#include "screen_text_direction.h"

#include <QGuiApplication>
#include <QPainter>

namespace tarnvik {

void lay_out_text_as_on_screen(QPainter& painter) {
    painter.setLayoutDirection(QGuiApplication::layoutDirection());
}

}  // namespace tarnvik
