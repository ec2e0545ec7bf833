#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace tarnvik {

class menu_item;

// Makes the frame menu's keys the frame's own while the focus is inside the
// frame window. A control that binds the same key (Ctrl+C in a line edit,
// Ctrl+F in the source editor) would otherwise claim it before the menu
// sees it. Installed on the application, it
// - has the items brought up to date with the focused control first (a
//   selection made since the last focus change enables Copy), then leaves
//   the ShortcutOverride of a frame-menu key unaccepted (and keeps it from
//   the control), so the key goes to the menu item through the frame's
//   shortcuts, and the item acts when it is enabled;
// - swallows the key press that follows when the key's item is disabled (Qt
//   passes a disabled shortcut's key on to the control), so a disabled item's
//   key does nothing at all rather than reach the control.
// It acts only while the focus is inside the frame window: keys in a window
// of its own (the Find dialog, a response window, a popup) are left alone.
// Select All stays with a focused line edit that lies inside another control
// (a list's edit field, a field of a form a list draws), which selects its
// own text.
class frame_key_filter : public QObject {
    Q_OBJECT
public:
    // Watches the keys of `menu`'s items for the window `frame`; `refresh`
    // sets the items that follow the focused control. Owned by the frame and
    // installed on the application until it goes.
    frame_key_filter(QWidget* frame, menu_item* menu, std::function<void()> refresh);
    ~frame_key_filter() override;

    // Whether `key` is the key of an item of the menu.
    bool is_menu_key(const QKeySequence& key) const;

    // The key of a key event as a key sequence (the keypad flag dropped).
    static QKeySequence key_of(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inside_frame(QObject* watched) const;

    QPointer<QWidget> frame_;
    QPointer<menu_item> menu_;
    std::function<void()> refresh_;
};

}  // namespace tarnvik
