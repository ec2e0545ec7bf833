#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace tarnvik {

// One object of the run time's menu model over Qt actions: a menu bar, a
// drop-down menu or an item, with the run time's properties (tag, enabled,
// visible, checked, shortcut, microhelp, toolbar picture and text, menu
// image). A menu's children form its Item list in the order they were created;
// a menu owns its children. The name is the member name the menu knows the
// item by ("m_open"), which is also what class_name answers for it.
//
// The model keeps enabled, visible and checked itself: a hidden QAction reads
// as disabled and loses its key, which the run time's items do not. An item
// shows as up to three actions that follow its state:
// - the drop-down entry (action()): the item's text and menu image; shown while
//   the item is visible; carries the item's key while it is visible;
// - the toolbar button (toolbar_action()): the toolbar picture, the label and
//   tip of the toolbar text; shown while toolbar_item_visible; exists only for
//   an item with a toolbar picture;
// - the key action (key_action()): carries the item's key while the item is
//   hidden, so that an enabled item's key acts whatever its visibility once
//   add_keys put the key actions on the window.
// All three are enabled exactly when the item is, and each fires clicked,
// also when a checkable button is toggled without a click (the toggle action
// assistive tools offer).
class menu_item : public QObject {
    Q_OBJECT
public:
    enum class kind { bar, menu, item };

    // Creates a menu object and appends it to `parent`'s Item list. A bar has
    // no parent; a menu or item has one.
    menu_item(const QString& name, kind k, menu_item* parent);
    ~menu_item() override;

    const QString& name() const { return name_; }
    kind item_kind() const { return kind_; }
    menu_item* parent_item() const { return parent_; }
    const QList<menu_item*>& items() const { return items_; }
    // The child of that name anywhere below this object, else nullptr.
    menu_item* find(const QString& name) const;

    // The drop-down entry: for a menu its menu action; a bar has none.
    QAction* action() const { return action_; }
    // The toolbar button's action; null when the item has no toolbar picture.
    QAction* toolbar_action() const { return toolbar_action_; }
    // The action that carries the item's key while the item is hidden; null
    // when the item has no key.
    QAction* key_action() const { return key_action_; }
    QMenu* menu() const { return menu_.get(); }

    QString text() const;
    // "&" marks the mnemonic; a tab separates the label from the key name shown
    // on the right; "-" makes the item a separator.
    void set_text(const QString& text);
    const QString& tag() const { return tag_; }
    void set_tag(const QString& tag) { tag_ = tag; }
    // The stored value, also while the item is hidden.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // How often set_enabled was called so far, whether or not the value
    // changed: callers that must write the property unconditionally, or must
    // not write it at all, are checked by it.
    int enabled_writes() const { return enabled_writes_; }
    // Whether the drop-down shows the entry.
    bool visible() const { return visible_; }
    void set_visible(bool visible);
    bool checked() const { return checked_; }
    // Makes the item checkable and sets its check mark.
    void set_checked(bool checked);
    // Whether only the program sets the check mark: a click on the entry or
    // the button still fires clicked, but leaves the check as it was (the
    // program sets it from what the click did). Off by default: a click
    // toggles the check.
    bool check_by_program() const { return check_by_program_; }
    void set_check_by_program(bool only) { check_by_program_ = only; }
    // The run time's accelerator: a Windows virtual-key code plus 256 for
    // Ctrl, 512 for Alt and 1024 for Shift; 0 for none.
    int32_t shortcut() const { return shortcut_; }
    void set_shortcut(int32_t code);
    QString microhelp() const { return microhelp_; }
    void set_microhelp(const QString& text);
    // The stock picture of the toolbar button ("open!"); an item without one
    // has no button.
    const QString& toolbar_item_name() const { return toolbar_item_name_; }
    void set_toolbar_item_name(const QString& picture);
    // The stock picture beside the item's text in its drop-down: the toolbar
    // picture until set_menu_image names another one, or none ("").
    const QString& menu_image() const;
    void set_menu_image(const QString& picture);
    // "label,tip"; without a comma the text is both.
    const QString& toolbar_item_text() const { return toolbar_item_text_; }
    void set_toolbar_item_text(const QString& text);
    int16_t toolbar_item_space() const { return toolbar_item_space_; }
    void set_toolbar_item_space(int16_t space) { toolbar_item_space_ = space; }
    // The button's place on the toolbar, the lowest first; buttons of equal
    // order keep their menu order.
    int16_t toolbar_item_order() const { return toolbar_item_order_; }
    void set_toolbar_item_order(int16_t order) { toolbar_item_order_ = order; }
    // Whether the toolbar shows the item's button (an item with a picture).
    bool toolbar_item_visible() const { return toolbar_item_visible_; }
    void set_toolbar_item_visible(bool visible);
    int16_t menu_item_type() const { return menu_item_type_; }
    void set_menu_item_type(int16_t type) { menu_item_type_ = type; }

    // Fills a menu bar with the bar's menus, and a toolbar with the buttons of
    // every item that has a picture and a visible button, in toolbar order
    // (menu order among equal orders), each toolbar space as a separator in
    // front of its button.
    void populate(QMenuBar& bar) const;
    void populate(QToolBar& toolbar) const;
    // Puts the key action of every item below this one on `window`, so that
    // the keys of hidden items act there too.
    void add_keys(QWidget& window) const;

    // The run time's accelerator code as a key sequence (empty for 0 or an
    // unknown key).
    static QKeySequence key_sequence(int32_t code);

signals:
    // A click in the menu, on the toolbar button or through the key.
    void clicked();

private:
    void add_child(menu_item* child);
    void collect_buttons(QList<const menu_item*>& buttons) const;
    QAction* new_action();
    void apply_key();
    void apply_menu_image();
    void on_triggered();
    void on_toggled(bool checked);

    QString name_;
    kind kind_;
    menu_item* parent_;
    QList<menu_item*> items_;
    std::unique_ptr<QMenu> menu_;
    QAction* action_ = nullptr;
    QAction* toolbar_action_ = nullptr;
    QAction* key_action_ = nullptr;
    QString tag_;
    bool enabled_ = true;
    int enabled_writes_ = 0;
    bool visible_ = true;
    bool checked_ = false;
    bool checkable_ = false;
    bool check_by_program_ = false;
    // A toggle waits for its trigger (see on_toggled).
    bool toggle_pending_ = false;
    int32_t shortcut_ = 0;
    QString microhelp_;
    QString toolbar_item_name_;
    QString menu_image_;
    bool menu_image_set_ = false;
    QString toolbar_item_text_;
    int16_t toolbar_item_space_ = 0;
    int16_t toolbar_item_order_ = 0;
    bool toolbar_item_visible_ = true;
    int16_t menu_item_type_ = 0;
};

}  // namespace tarnvik
