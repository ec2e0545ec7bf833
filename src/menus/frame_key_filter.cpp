#include "frame_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <utility>

#include "menus/control_kind.h"
#include "runtime/menu_item.h"

namespace tarnvik {

namespace {

// Whether `item` or an item below it has `key`; with `enabled_only`, an
// enabled one.
bool holds_key(const menu_item& item, const QKeySequence& key, bool enabled_only) {
    if (item.shortcut() != 0 && menu_item::key_sequence(item.shortcut()) == key &&
        (!enabled_only || item.enabled()))
        return true;
    for (const menu_item* child : item.items()) {
        if (holds_key(*child, key, enabled_only))
            return true;
    }
    return false;
}

// A focused line edit that the Edit items take for the control it lies in (a
// list's edit field, a combo box's text, a field of a form a list draws)
// keeps the Select All key: where the item reaches the line edit it selects
// the same text, and a form's field it cannot reach at all.
bool line_edit_keeps(const QKeyEvent& event) {
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return line != nullptr && event.matches(QKeySequence::SelectAll) &&
           logical_control(line) != line;
}

}  // namespace

frame_key_filter::frame_key_filter(QWidget* frame, menu_item* menu, std::function<void()> refresh)
    : QObject(frame), frame_(frame), menu_(menu), refresh_(std::move(refresh)) {
    qApp->installEventFilter(this);
}

frame_key_filter::~frame_key_filter() {
    qApp->removeEventFilter(this);
}

QKeySequence frame_key_filter::key_of(const QKeyEvent& event) {
    const int key = event.key();
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control ||
        key == Qt::Key_Alt || key == Qt::Key_Meta)
        return {};
    return QKeySequence(
        QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key)));
}

bool frame_key_filter::is_menu_key(const QKeySequence& key) const {
    return menu_ && !key.isEmpty() && holds_key(*menu_, key, false);
}

bool frame_key_filter::inside_frame(QObject* watched) const {
    // The keyboard's keys go to the focused control of the active window: the
    // frame's keys are the frame's while that is inside the frame.
    const QWidget* focus = QApplication::focusWidget();
    const auto* widget = qobject_cast<QWidget*>(watched);
    return frame_ && focus != nullptr && widget != nullptr && focus->window() == frame_ &&
           widget->window() == frame_;
}

bool frame_key_filter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (line_edit_keeps(*static_cast<QKeyEvent*>(event)))
        return false;
    if (!inside_frame(watched) || !is_menu_key(key_of(*static_cast<QKeyEvent*>(event))))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The control's state may have changed since its last report (a
        // plain line edit reports no selection): the item's key is judged by
        // the state now. Unaccepted, the key then goes to the frame's
        // shortcuts, where the item of that key takes it.
        if (refresh_)
            refresh_();
        event->ignore();
        return true;
    }
    // A key press of a menu key reaches a control only when no item took
    // the key. When its item is disabled, the key does nothing.
    if (holds_key(*menu_, key_of(*static_cast<QKeyEvent*>(event)), true))
        return false;
    event->accept();
    return true;
}

}  // namespace tarnvik
