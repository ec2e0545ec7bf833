#include "menu_item.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace tarnvik {

namespace {

// Windows virtual-key codes of the keys that menus use, as Qt keys.
int qt_key(int32_t vk) {
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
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

// The stock pictures that the platform's style has an image for.
QIcon stock_picture(const QString& name) {
    static const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"new!", QStyle::SP_FileIcon},
        {"open!", QStyle::SP_DialogOpenButton},
        {"close!", QStyle::SP_DialogCloseButton},
        {"saveas!", QStyle::SP_DialogSaveButton},
        {"exit!", QStyle::SP_TitleBarCloseButton},
        {"help!", QStyle::SP_DialogHelpButton},
        {"update5!", QStyle::SP_BrowserReload},
        {"query5!", QStyle::SP_FileDialogContentsView},
        {"querygovernor!", QStyle::SP_FileDialogContentsView},
        {"environment!", QStyle::SP_FileDialogDetailedView},
        {"run!", QStyle::SP_MediaPlay},
        {"cascade!", QStyle::SP_TitleBarNormalButton},
        {"layer!", QStyle::SP_TitleBarMaxButton},
    };
    const QString lower = name.toLower();
    for (const auto& [picture, pixmap] : pictures) {
        if (lower == QLatin1String(picture))
            return QApplication::style()->standardIcon(pixmap);
    }
    return {};
}

}  // namespace

menu_item::menu_item(const QString& name, kind k, menu_item* parent)
    : QObject(parent), name_(name), kind_(k), parent_(parent) {
    setObjectName(name);
    if (kind_ == kind::menu) {
        menu_ = std::make_unique<QMenu>();
        action_ = menu_->menuAction();
    } else if (kind_ == kind::item) {
        action_ = new QAction(this);
        connect(action_, &QAction::triggered, this, &menu_item::clicked);
    }
    if (parent_ != nullptr)
        parent_->add_child(this);
}

menu_item::~menu_item() = default;

void menu_item::add_child(menu_item* child) {
    items_.append(child);
    if (menu_ && child->action_ != nullptr)
        menu_->addAction(child->action_);
}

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
    action_->setSeparator(separator);
    if (menu_)
        menu_->setTitle(text);
    else
        action_->setText(separator ? QString() : text);
}

bool menu_item::enabled() const {
    return action_ == nullptr || action_->isEnabled();
}

void menu_item::set_enabled(bool enabled) {
    if (action_ != nullptr)
        action_->setEnabled(enabled);
}

bool menu_item::visible() const {
    return action_ == nullptr || action_->isVisible();
}

void menu_item::set_visible(bool visible) {
    if (action_ != nullptr)
        action_->setVisible(visible);
}

bool menu_item::checked() const {
    return action_ != nullptr && action_->isChecked();
}

void menu_item::set_checked(bool checked) {
    if (action_ == nullptr)
        return;
    action_->setCheckable(true);
    action_->setChecked(checked);
}

void menu_item::set_shortcut(int32_t code) {
    shortcut_ = code;
    if (action_ != nullptr)
        action_->setShortcut(key_sequence(code));
}

QString menu_item::microhelp() const {
    return action_ != nullptr ? action_->statusTip() : QString();
}

void menu_item::set_microhelp(const QString& text) {
    if (action_ != nullptr)
        action_->setStatusTip(text);
}

void menu_item::set_toolbar_item_name(const QString& picture) {
    toolbar_item_name_ = picture;
    if (action_ != nullptr)
        action_->setIcon(stock_picture(picture));
}

void menu_item::set_toolbar_item_text(const QString& text) {
    toolbar_item_text_ = text;
    if (action_ == nullptr)
        return;
    const auto comma = text.indexOf(QLatin1Char(','));
    action_->setIconText(comma < 0 ? text : text.left(comma));
    action_->setToolTip(comma < 0 ? text : text.mid(comma + 1));
}

QKeySequence menu_item::key_sequence(int32_t code) {
    if (code <= 0)
        return {};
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
        if (child->menu_)
            bar.addMenu(child->menu_.get());
    }
}

void menu_item::populate(QToolBar& toolbar) const {
    add_buttons(toolbar);
}

void menu_item::add_buttons(QToolBar& toolbar) const {
    for (const menu_item* child : items_) {
        if (child->kind_ == kind::item && !child->toolbar_item_name_.isEmpty() &&
            child->toolbar_item_visible_) {
            if (child->toolbar_item_space_ > 0 && !toolbar.actions().isEmpty())
                toolbar.addSeparator();
            toolbar.addAction(child->action_);
        }
        child->add_buttons(toolbar);
    }
}

}  // namespace tarnvik
