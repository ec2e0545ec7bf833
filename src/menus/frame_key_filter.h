#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace tarnvik {

class menu_item;

// Makes the frame menu's keys the frame's own while the focus is inside the
// frame window. A control that binds the same key (Ctrl+C in a line edit,
// Ctrl+F in the source editor) would otherwise claim it before the menu
// sees it. Installed on the application, it
// - leaves the ShortcutOverride of a frame-menu key unaccepted (and keeps it
//   from the control), so the key goes to the menu item through the frame's
//   shortcuts, and the item acts when it is enabled;
// - swallows the key press that follows when no enabled item took the key,
//   so a disabled item's key does nothing at all rather than reach the control.
// Keys in a window of its own (the Find dialog, a response window, a popup)
// are left alone.
class frame_key_filter : public QObject {
    Q_OBJECT
public:
    // Watches the keys of `menu`'s items for the window `frame`; owned by the
    // frame and installed on the application until it goes.
    frame_key_filter(QWidget* frame, menu_item* menu);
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
};

}  // namespace tarnvik
