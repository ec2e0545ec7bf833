#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

#include "runtime/menu_item.h"

class QPoint;

namespace tarnvik {

class w_lib_notepad;

// The editor's context menu: undo, redo, the clipboard verbs, delete, select
// all, find, replace, and commenting and uncommenting of the selected lines.
// Its one top item m_popup ("Popup") holds the fifteen entries the user sees.
// The menu edits nothing itself: a chosen item hands its own name ("m_undo",
// "m_cut", ...) to the edit-action dispatcher of the sheet the menu was
// opened for. One menu is built for each right-click; once shown, it removes
// itself when it closes, after the chosen item has acted.
class m_popup_menu : public menu_item {
    Q_OBJECT
public:
    m_popup_menu();
    ~m_popup_menu() override;

    // Enables the items from the editor's state: undo and redo by their
    // histories, Paste by the clipboard, Cut, Copy, Delete, Comment Selection
    // and Uncomment Selection by a selection, Select All by a text. Find,
    // Replace and the separators stay as they are.
    void mf_editstatus(bool ab_cancopy, bool ab_canpaste, bool ab_canredo, bool ab_canundo,
                       int32_t al_textlen);

    // Shows m_popup's entries at `global_pos` (screen coordinates) for
    // `sheet` and returns at once. From then on the menu deletes itself when
    // it closes, and closes when the sheet goes.
    void popmenu(w_lib_notepad* sheet, const QPoint& global_pos);

    // The sheet the chosen item acts on (ParentWindow); null before the menu
    // is shown and once that sheet is gone.
    QPointer<w_lib_notepad> parent_window;

    menu_item* m_popup;
    menu_item* m_undo;
    menu_item* m_redo;
    menu_item* m_sep2;  // the menu knows it as "m_-2"
    menu_item* m_cut;
    menu_item* m_copy;
    menu_item* m_paste;
    menu_item* m_delete;
    menu_item* m_sep3;  // "m_-3"
    menu_item* m_selectall;
    menu_item* m_1;
    menu_item* m_find;
    menu_item* m_replace;
    menu_item* m_sep4;  // "m_-4"
    menu_item* m_commentselection;
    menu_item* m_uncommentselection;

private:
    menu_item* add_item(const char* name, const char* text, int32_t shortcut, const char* microhelp,
                        const char* menu_picture);
};

}  // namespace tarnvik
