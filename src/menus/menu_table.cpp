/*
 * Turns menu tables into a menu tree and puts the finished tree on a window. Drop-downs come from
 * add_menu and their entries from add_items. Then populate_main_window fills the menu bar, toolbar
 * and window keys from that tree, so it has to be complete by then.
 */
#include "menu_table.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "runtime/menu_item.h"
#include "runtime/tahoma_font.h"

namespace tarnvik {

// The title is decoded as Latin-1, whereas add_items decodes item texts as UTF-8.
menu_item* add_menu(menu_item* bar, const char* name, const char* text) {
    auto* menu = new menu_item(QString::fromLatin1(name), menu_item::kind::menu, bar);
    menu->set_text(QString::fromLatin1(text));
    return menu;
}

void add_items(menu_item* menu, std::initializer_list<item_spec> specs) {
    for (const item_spec& spec : specs) {
        auto* item = new menu_item(QString::fromLatin1(spec.name), menu_item::kind::item, menu);
        item->set_text(QString::fromUtf8(spec.text));
        item->set_shortcut(spec.shortcut);
        item->set_microhelp(QString::fromUtf8(spec.microhelp));
        item->set_toolbar_item_name(QString::fromLatin1(spec.picture));
        // Only null skips the call; an empty string is still passed on.
        if (spec.menu_image != nullptr)
            item->set_menu_image(QString::fromLatin1(spec.menu_image));
        item->set_toolbar_item_text(QString::fromUtf8(spec.toolbar_text));
        item->set_tag(QString::fromLatin1(spec.tag));
        item->set_enabled(spec.enabled);
        item->set_visible(spec.visible);
        item->set_toolbar_item_visible(spec.toolbar_visible);
        item->set_toolbar_item_space(spec.toolbar_space);
        item->set_toolbar_item_order(spec.toolbar_order);
        item->set_menu_item_type(spec.item_type);
        item->set_check_by_program(spec.check_by_program);
        if (spec.checked)
            item->set_checked(true);
    }
}

// QMainWindow creates the menu bar on first request, but addToolBar adds another toolbar on each
// call, so call this once per window.
QToolBar& populate_main_window(const menu_item& menu, QMainWindow& window) {
    QMenuBar& bar = *window.menuBar();
    menu.populate(bar);
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    // QMainWindow::saveState identifies toolbars by object name.
    toolbar->setObjectName(QStringLiteral("toolbar"));
    menu.populate(*toolbar);
    menu.add_keys(window);

    const QFont font = tahoma_font();
    bar.setFont(font);
    // Visits direct children only, skipping those without a drop-down.
    for (const menu_item* submenu : menu.items()) {
        if (submenu->menu() != nullptr)
            submenu->menu()->setFont(font);
    }
    toolbar->setFont(font);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return *toolbar;
}

}  // namespace tarnvik
