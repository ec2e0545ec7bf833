#pragma once

#include <QKeyEvent>
#include <QPoint>
#include <QRect>
#include <QString>

#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

// The keys that open a list's context menu from the keyboard: the Menu key
// and Shift+F10.
inline bool is_menu_key(const QKeyEvent& event) {
    return event.key() == Qt::Key_Menu ||
           (event.key() == Qt::Key_F10 &&
            (event.modifiers() & Qt::ShiftModifier) == Qt::ShiftModifier);
}

// Where a context menu opened from the keyboard shows: below the cell of
// `column` in the current row, as a keyboard user looks there, not at the
// pointer; the top left of the rows when that cell is not in view.
inline QPoint keyboard_popup_point(const dw_control& list, const QString& column) {
    QRect cell = list.painted_rect(column, list.GetRow());
    if (cell.isEmpty() || !list.viewport()->rect().intersects(cell))
        cell = QRect(list.viewport()->rect().topLeft(), QSize(1, 1));
    return list.viewport()->mapToGlobal(cell.bottomLeft());
}

}  // namespace tarnvik
