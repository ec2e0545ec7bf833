#include "m_popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "editor/w_lib_notepad.h"
#include "runtime/tahoma_font.h"

namespace tarnvik {

m_popup_menu::m_popup_menu() : menu_item(QStringLiteral("m_popup_menu"), kind::bar, nullptr) {
    m_popup = new menu_item(QStringLiteral("m_popup"), kind::menu, this);
    m_popup->set_text(QStringLiteral("Popup"));

    m_undo = add_item("m_undo", "Undo\tCtrl+Z", 346, "Undo last command", "Undo!");
    m_redo = add_item("m_redo", "Redo\tCtrl+Y", 345, "Redo the last undone command", "Redo!");
    m_sep2 = add_item("m_-2", "-", 0, "", "");
    m_cut = add_item("m_cut", "Cut\tCtrl+X", 344, "Cut selected to clipboard", "Cut!");
    m_copy = add_item("m_copy", "Copy\tCtrl+C", 323, "Copy selected to clipboard", "Copy!");
    m_paste = add_item("m_paste", "Paste\tCtrl+V", 342, "Paste from clipboard", "Paste!");
    m_delete = add_item("m_delete", "Delete", 0, "Delete selected", "Clear!");
    m_sep3 = add_item("m_-3", "-", 0, "", "");
    m_selectall = add_item("m_selectall", "Select All\tCtrl+A", 321, "Select all", "SelectAll!");
    m_1 = add_item("m_1", "-", 0, "", "");
    m_find = add_item("m_find", "Find...\tCtrl+F", 326, "Find", "Find!");
    m_replace = add_item("m_replace", "Replace...\tCtrl+H", 328, "Replace", "Replace!");
    m_sep4 = add_item("m_-4", "-", 0, "", "");
    m_commentselection = add_item("m_commentselection", "Comment Selection", 0,
                                  "Comment the selected lines", "Comment!");
    m_uncommentselection = add_item("m_uncommentselection", "Uncomment Selection", 0,
                                    "Uncomment the selected lines", "Uncomment!");

    // The look: Tahoma at 8 points, normal weight, where the desktop has it;
    // text, background and highlight in the desktop's menu colours, which a
    // QMenu draws with already.
    m_popup->menu()->setFont(tahoma_font());
}

m_popup_menu::~m_popup_menu() = default;

menu_item* m_popup_menu::add_item(const char* name, const char* text, int32_t shortcut,
                                  const char* microhelp, const char* menu_picture) {
    auto* item = new menu_item(QString::fromLatin1(name), kind::item, m_popup);
    const QString caption = QString::fromLatin1(text);
    item->set_text(caption);
    if (caption == u"-")
        return item;  // a separator: nothing to send
    item->set_shortcut(shortcut);
    item->set_microhelp(QString::fromLatin1(microhelp));
    item->set_menu_image(QString::fromLatin1(menu_picture));
    // The item's own name is the action; the dispatcher of the sheet the menu
    // was opened for carries it out.
    connect(item, &menu_item::clicked, this, [this, item] {
        if (parent_window)
            parent_window->wf_menu(item->name());
    });
    return item;
}

void m_popup_menu::mf_editstatus(bool ab_cancopy, bool ab_canpaste, bool ab_canredo,
                                 bool ab_canundo, int32_t al_textlen) {
    m_undo->set_enabled(ab_canundo);
    m_redo->set_enabled(ab_canredo);
    m_cut->set_enabled(ab_cancopy);
    m_copy->set_enabled(ab_cancopy);
    m_paste->set_enabled(ab_canpaste);
    m_delete->set_enabled(ab_cancopy);
    m_commentselection->set_enabled(ab_cancopy);
    m_uncommentselection->set_enabled(ab_cancopy);
    m_selectall->set_enabled(al_textlen != 0);
}

void m_popup_menu::popmenu(w_lib_notepad* sheet, const QPoint& global_pos) {
    parent_window = sheet;
    QMenu* shown = m_popup->menu();
    // A chosen item acts after the menu has hidden and before the deferred
    // delete runs, so the menu outlives its own item's action.
    connect(shown, &QMenu::aboutToHide, this, &QObject::deleteLater);
    if (sheet != nullptr)
        connect(sheet, &QObject::destroyed, this, &QObject::deleteLater);
    shown->popup(global_pos);
}

}  // namespace tarnvik
