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

namespace tarnvik {

// One object of the run time's menu model over a QAction: a menu bar, a
// drop-down menu or an item, with the run time's properties (tag, enabled,
// visible, checked, shortcut, microhelp, toolbar picture and text). A menu's
// children form its Item list in the order they were created; a menu owns its
// children. The name is the member name the menu knows the item by ("m_open"),
// which is also what class_name answers for it.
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

    // The action in menus and on the toolbar: for a menu its menu action; a
    // bar has none.
    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_.get(); }

    QString text() const;
    // "&" marks the mnemonic; a tab separates the label from the key name shown
    // on the right; "-" makes the item a separator.
    void set_text(const QString& text);
    const QString& tag() const { return tag_; }
    void set_tag(const QString& tag) { tag_ = tag; }
    bool enabled() const;
    void set_enabled(bool enabled);
    bool visible() const;
    void set_visible(bool visible);
    bool checked() const;
    void set_checked(bool checked);
    // The run time's accelerator: a Windows virtual-key code plus 256 for
    // Ctrl, 512 for Alt and 1024 for Shift; 0 for none.
    int32_t shortcut() const { return shortcut_; }
    void set_shortcut(int32_t code);
    QString microhelp() const;
    void set_microhelp(const QString& text);
    // The stock picture of the toolbar button ("open!"); an item without one
    // has no button.
    const QString& toolbar_item_name() const { return toolbar_item_name_; }
    void set_toolbar_item_name(const QString& picture);
    // The stock picture beside the item's text in its menu, which may differ
    // from the toolbar's; empty for none.
    const QString& menu_image() const { return menu_image_; }
    void set_menu_image(const QString& picture) { menu_image_ = picture; }
    // "label,tip"; without a comma the text is both.
    const QString& toolbar_item_text() const { return toolbar_item_text_; }
    void set_toolbar_item_text(const QString& text);
    int16_t toolbar_item_space() const { return toolbar_item_space_; }
    void set_toolbar_item_space(int16_t space) { toolbar_item_space_ = space; }
    bool toolbar_item_visible() const { return toolbar_item_visible_; }
    void set_toolbar_item_visible(bool visible) { toolbar_item_visible_ = visible; }
    int16_t menu_item_type() const { return menu_item_type_; }
    void set_menu_item_type(int16_t type) { menu_item_type_ = type; }

    // Fills a menu bar with the bar's menus, and a toolbar with the buttons of
    // every item that has a picture, in menu order.
    void populate(QMenuBar& bar) const;
    void populate(QToolBar& toolbar) const;

    // The run time's accelerator code as a key sequence (empty for 0 or an
    // unknown key).
    static QKeySequence key_sequence(int32_t code);

signals:
    // A click in the menu, on the toolbar button or through the shortcut.
    void clicked();

private:
    void add_child(menu_item* child);
    void add_buttons(QToolBar& toolbar) const;

    QString name_;
    kind kind_;
    menu_item* parent_;
    QList<menu_item*> items_;
    std::unique_ptr<QMenu> menu_;
    QAction* action_ = nullptr;
    QString tag_;
    int32_t shortcut_ = 0;
    QString toolbar_item_name_;
    QString menu_image_;
    QString toolbar_item_text_;
    int16_t toolbar_item_space_ = 0;
    bool toolbar_item_visible_ = true;
    int16_t menu_item_type_ = 0;
};

}  // namespace tarnvik
