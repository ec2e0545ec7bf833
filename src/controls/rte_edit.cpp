#include "controls/rte_edit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

#include "controls/ucst_ms_rte.h"
#include "runtime/datawindow/dw_color.h"

namespace tarnvik {

rte_edit::rte_edit(ucst_ms_rte& host) : QTextEdit(&host), host_(host) {}

bool rte_edit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)
        host_.user_input_begins();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int32_t direction = 0;
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
            if (key->key() == Qt::Key_Backtab ||
                (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) != 0))
                direction = -1;
            else if (key->key() == Qt::Key_Tab)
                direction = 1;
        }
        // The owner may move the focus itself (answer 1); otherwise the edit
        // takes the key as it would: a tab typed when it is editable, the
        // focus moved on when it is not.
        if (direction != 0 && host_.parentnotify(ucst_ms_rte::notify_tab, direction) == 1) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void rte_edit::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    focus_by_press_ = event->reason() == Qt::MouseFocusReason;
    // Tabbing into the control is the control getting the focus: the owner
    // hears of it as when the host is given the focus and hands it on.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        emit host_.rte_getfocus();
}

void rte_edit::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    focus_by_press_ = false;
    // A popup (a menu the owner shows) borrows the focus and gives it back.
    if (event->reason() != Qt::PopupFocusReason)
        host_.parentnotify(ucst_ms_rte::notify_losefocus, 0);
}

void rte_edit::mousePressEvent(QMouseEvent* event) {
    // Qt gives a clicked widget the focus before the press reaches it; the
    // flag says whether this press brought it.
    const bool focus_arrived = std::exchange(focus_by_press_, false);
    host_.user_input_begins();
    if (event->button() == Qt::RightButton) {
        event->accept();
        host_.rbuttondown(event->buttons(), event->modifiers(),
                          viewport()->mapTo(&host_, event->position().toPoint()), focus_arrived);
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void rte_edit::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void rte_edit::paintEvent(QPaintEvent* event) {
    const std::optional<QColor> background =
        dw_color(host_.parentnotify(ucst_ms_rte::notify_backcolor, 0), palette());
    if (background) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), *background);
    }
    QTextEdit::paintEvent(event);
}

}  // namespace tarnvik
