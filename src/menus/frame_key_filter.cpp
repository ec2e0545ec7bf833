#include "frame_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "runtime/menu_item.h"

namespace tarnvik {

namespace {

bool holds_key(const menu_item& item, const QKeySequence& key) {
    if (item.shortcut() != 0 && menu_item::key_sequence(item.shortcut()) == key)
        return true;
    for (const menu_item* child : item.items()) {
        if (holds_key(*child, key))
            return true;
    }
    return false;
}

}  // namespace

frame_key_filter::frame_key_filter(QWidget* frame, menu_item* menu)
    : QObject(frame), frame_(frame), menu_(menu) {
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
    return menu_ && !key.isEmpty() && holds_key(*menu_, key);
}

bool frame_key_filter::inside_frame(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return frame_ && widget != nullptr && widget->window() == frame_;
}

bool frame_key_filter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!inside_frame(watched) || !is_menu_key(key_of(*static_cast<QKeyEvent*>(event))))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Unaccepted, the key goes to the frame's shortcuts, where the item
        // of that key takes it.
        event->ignore();
        return true;
    }
    // A key press of a menu key reaches a control only when no item took
    // the key: its item is disabled or hidden. The key does nothing.
    event->accept();
    return true;
}

}  // namespace tarnvik
