/*
 * Keeps a tree of menu objects and mirrors the state of each onto its Qt actions. Setters such as
 * set_enabled store the value in the object first, then write it to the actions that exist;
 * new_action copies the stored enabled, status tip and check state, so an action created late
 * starts in step. Clicks and toggles come back through on_triggered and on_toggled and leave as
 * clicked. The populate methods and add_keys hand over the actions present when they are called,
 * so pictures, toolbar orders and shortcuts have to be set before them.
 */
#include "menu_item.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <utility>

#include "runtime/stock_icons.h"

namespace tarnvik {

namespace {

// Windows virtual-key codes of the keys that menus use, as Qt keys.
int qt_key(int32_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    // For example, 116 gives Key_F1 + 4, which is F5.
    if (vk >= 112 && vk <= 135)  // F1 to F24
        return Qt::Key_F1 + (vk - 112);
    switch (vk) {
        case 8:
            return Qt::Key_Backspace;
        case 9:
            return Qt::Key_Tab;
        case 13:
            return Qt::Key_Return;
        case 27:
            return Qt::Key_Escape;
        case 32:
            return Qt::Key_Space;
        case 33:
            return Qt::Key_PageUp;
        case 34:
            return Qt::Key_PageDown;
        case 35:
            return Qt::Key_End;
        case 36:
            return Qt::Key_Home;
        case 37:
            return Qt::Key_Left;
        case 38:
            return Qt::Key_Up;
        case 39:
            return Qt::Key_Right;
        case 40:
            return Qt::Key_Down;
        case 45:
            return Qt::Key_Insert;
        case 46:
            return Qt::Key_Delete;
        default:
            return 0;
    }
}

}  // namespace

menu_item::menu_item(const QString& name, kind k, menu_item* parent)
    : QObject(parent), name_(name), kind_(k), parent_(parent) {
    setObjectName(name);
    if (kind_ == kind::menu) {
        menu_ = std::make_unique<QMenu>();
        // The QMenu owns this action, so it goes when menu_ goes and is never deleted separately.
        action_ = menu_->menuAction();
    } else if (kind_ == kind::item) {
        action_ = new_action();
    }
    // Comes last because add_child reads action_, which must exist by then to enter the parent's
    // drop-down.
    if (parent_ != nullptr)
        parent_->add_child(this);
}

// Defaulted here, where QMenu is a complete type, as the deleter of menu_ requires.
menu_item::~menu_item() = default;

QAction* menu_item::new_action() {
    auto* action = new QAction(this);
    action->setEnabled(enabled_);
    action->setStatusTip(microhelp_);
    if (checkable_) {
        action->setCheckable(true);
        action->setChecked(checked_);
    }
    // Connected only after the check is copied, so that setting up a checked action does not
    // arrive in on_toggled as a user's toggle.
    connect(action, &QAction::triggered, this, &menu_item::on_triggered);
    connect(action, &QAction::toggled, this, &menu_item::on_toggled);
    return action;
}

void menu_item::add_child(menu_item* child) {
    items_.append(child);
    if (menu_ && child->action_ != nullptr)
        menu_->addAction(child->action_);
}

// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// wins among equal names.
menu_item* menu_item::find(const QString& name) const {
    for (menu_item* child : items_) {
        if (child->name_ == name)
            return child;
        if (menu_item* found = child->find(name))
            return found;
    }
    return nullptr;
}

QString menu_item::text() const {
    if (action_ == nullptr)
        return {};
    if (action_->isSeparator())
        return QStringLiteral("-");
    return action_->text();
}

void menu_item::set_text(const QString& text) {
    if (action_ == nullptr)
        return;
    // A separator keeps no text: menus draw a separator that has text as a
    // titled section showing it. text() still answers "-".
    const bool separator = text == QStringLiteral("-");
    // Written on each call, so an entry that was a separator turns back into a normal one when it
    // gets another text.
    action_->setSeparator(separator);
    if (menu_)
        menu_->setTitle(text);
    else
        action_->setText(separator ? QString() : text);
}

void menu_item::set_enabled(bool enabled) {
    ++enabled_writes_;
    enabled_ = enabled;
    for (QAction* action : {action_, toolbar_action_, key_action_}) {
        if (action != nullptr)
            action->setEnabled(enabled);
    }
}

void menu_item::set_visible(bool visible) {
    visible_ = visible;
    if (action_ != nullptr)
        action_->setVisible(visible);
    apply_key();
}

// checked_ must change before the actions do: setChecked emits toggled at once, and on_toggled
// tells the program's change from the user's by comparing with checked_.
void menu_item::set_checked(bool checked) {
    checkable_ = true;
    checked_ = checked;
    for (QAction* action : {action_, toolbar_action_, key_action_}) {
        if (action != nullptr) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
    }
}

void menu_item::on_triggered() {
    // Cancels the click that on_toggled has queued for the same user action, so that a click on a
    // checkable entry emits clicked once, not twice.
    toggle_pending_ = false;
    emit clicked();
}

void menu_item::on_toggled(bool checked) {
    // A toggle away from the item's check is the user's. A click toggles and
    // then triggers; a checkable button's accessible toggle action toggles
    // alone, and acts as the click once the toggle is done and no trigger
    // came. The program's own set_checked toggles to the item's check.
    if (checked != checked_ && !toggle_pending_) {
        toggle_pending_ = true;
        // Runs from the event loop, after a trigger that directly follows the toggle has cleared
        // the flag. With `this` as context, the call is dropped if the item is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(toggle_pending_, false))
                emit clicked();
        });
    }
    // A click on a checkable entry or button toggles it: the item and its
    // other actions follow, or, where the check is the program's, the action
    // goes back to the item's check (before clicked fires, so the click reads
    // the check it was made on).
    if (!check_by_program_) {
        // This calls on_toggled again through the other actions, but ends there: setChecked emits
        // nothing once an action already has the value.
        set_checked(checked);
        return;
    }
    for (QAction* action : {action_, toolbar_action_, key_action_}) {
        if (action != nullptr && action->isChecked() != checked_) {
            // Going back to the item's check is not to be reported as another toggle.
            const QSignalBlocker quiet(action);
            action->setChecked(checked_);
        }
    }
}

void menu_item::set_shortcut(int32_t code) {
    shortcut_ = code;
    if (kind_ == kind::item && code != 0 && key_action_ == nullptr) {
        key_action_ = new_action();
        key_action_->setObjectName(name_ + QStringLiteral("_key"));
    }
    apply_key();
}

void menu_item::apply_key() {
    // One action at a time holds the key, so Qt never sees it twice: the entry
    // while it is shown (a hidden entry's key does nothing), else the key
    // action on the window.
    const QKeySequence key = key_sequence(shortcut_);
    // A menu's own action gets no key, even if a code is stored for it.
    if (action_ != nullptr && kind_ == kind::item)
        action_->setShortcut(visible_ ? key : QKeySequence());
    if (key_action_ != nullptr)
        key_action_->setShortcut(visible_ ? QKeySequence() : key);
}

void menu_item::set_microhelp(const QString& text) {
    microhelp_ = text;
    for (QAction* action : {action_, toolbar_action_}) {
        if (action != nullptr)
            action->setStatusTip(text);
    }
}

void menu_item::set_toolbar_item_name(const QString& picture) {
    toolbar_item_name_ = picture;
    if (kind_ == kind::item) {
        if (picture.isEmpty()) {
            // Deleting the action also takes the button off any toolbar it is on. The pointer is
            // cleared because the other methods use null to mean that there is no button.
            delete toolbar_action_;
            toolbar_action_ = nullptr;
        } else {
            if (toolbar_action_ == nullptr) {
                toolbar_action_ = new_action();
                // new_action copies neither visibility nor text, and both may have been set before
                // the picture.
                toolbar_action_->setVisible(toolbar_item_visible_);
                set_toolbar_item_text(toolbar_item_text_);
            }
            toolbar_action_->setIcon(stock_icon(picture));
        }
    }
    if (!menu_image_set_)
        apply_menu_image();
}

const QString& menu_item::menu_image() const {
    return menu_image_set_ ? menu_image_ : toolbar_item_name_;
}

void menu_item::set_menu_image(const QString& picture) {
    menu_image_ = picture;
    // Set for an empty picture too, so that empty then means no image instead of the toolbar
    // picture. Nothing resets the flag: later toolbar pictures no longer change the menu image.
    menu_image_set_ = true;
    apply_menu_image();
}

void menu_item::apply_menu_image() {
    if (action_ != nullptr)
        action_->setIcon(stock_icon(menu_image()));
}

void menu_item::set_toolbar_item_text(const QString& text) {
    toolbar_item_text_ = text;
    if (toolbar_action_ == nullptr)
        return;
    // Only the first comma splits: "Save,Save, then close" gives the label "Save" and the tip
    // "Save, then close".
    const auto comma = text.indexOf(QLatin1Char(','));
    const QString label = comma < 0 ? text : text.left(comma);
    toolbar_action_->setText(label);
    toolbar_action_->setIconText(label);
    toolbar_action_->setToolTip(comma < 0 ? text : text.mid(comma + 1));
}

void menu_item::set_toolbar_item_visible(bool visible) {
    toolbar_item_visible_ = visible;
    if (toolbar_action_ != nullptr)
        toolbar_action_->setVisible(visible);
}

QKeySequence menu_item::key_sequence(int32_t code) {
    if (code <= 0)
        return {};
    // The low byte is the key, the bits above it the modifiers. For example, 335 is 256 + 79: 79
    // is 'O', so the result is Ctrl+O. An unknown key gives an empty sequence even when modifiers
    // are set.
    const int key = qt_key(code & 0xff);
    if (key == 0)
        return {};
    int modifiers = 0;
    if (code & 256)
        modifiers |= Qt::ControlModifier;
    if (code & 512)
        modifiers |= Qt::AltModifier;
    if (code & 1024)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(key | modifiers);
}

void menu_item::populate(QMenuBar& bar) const {
    for (const menu_item* child : items_) {
        // Submenus further down come along inside their parent's QMenu. The bar does not take
        // ownership, so the menu stays with its item.
        if (child->menu_)
            bar.addMenu(child->menu_.get());
    }
}

void menu_item::populate(QToolBar& toolbar) const {
    QList<const menu_item*> buttons;
    collect_buttons(buttons);
    // The buttons arrive in menu order, and the stable sort keeps it among equals: A, B and C with
    // orders 20, 10 and 20 become B, A, C.
    std::stable_sort(buttons.begin(), buttons.end(), [](const menu_item* a, const menu_item* b) {
        return a->toolbar_item_order_ < b->toolbar_item_order_;
    });
    for (const menu_item* item : buttons) {
        // Any positive space gives one separator, whatever its size; a button that would be first
        // on the toolbar gets none.
        if (item->toolbar_item_space_ > 0 && !toolbar.actions().isEmpty())
            toolbar.addSeparator();
        toolbar.addAction(item->toolbar_action_);
    }
}

// Appends an item before the items below it. A button hidden at this moment is left out, so
// showing it later does not put it on a toolbar already filled.
void menu_item::collect_buttons(QList<const menu_item*>& buttons) const {
    for (const menu_item* child : items_) {
        if (child->toolbar_action_ != nullptr && child->toolbar_item_visible_)
            buttons.append(child);
        child->collect_buttons(buttons);
    }
}

// Takes the key actions of visible items too, since apply_key moves the key onto them when the
// item is hidden later. An item given its first shortcut after this call is not on the window.
void menu_item::add_keys(QWidget& window) const {
    for (const menu_item* child : items_) {
        if (child->key_action_ != nullptr)
            window.addAction(child->key_action_);
        child->add_keys(window);
    }
}

}  // namespace tarnvik
