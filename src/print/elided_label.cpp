/*
 * Shortens the text anew at each paint to the width of the moment, so a resize needs no further
 * step.
 */
#include "elided_label.h"

#include <QPainter>
#include <QStyle>

namespace tarnvik {

void elided_label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    // What is left inside the frame and the margin.
    const QRect room = contentsRect().adjusted(m, m, -m, -m);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room,
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

}  // namespace tarnvik
