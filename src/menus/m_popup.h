#pragma once

#include <QPointer>
#include <QString>

#include "runtime/menu_item.h"

class QMenu;
class QPoint;

namespace tarnvik {

class dw_control;

// The context menu of the library lists: the library entry list (also the
// object search's result list), the cross-reference list and the node list.
// Its one top item m_rows holds the sixteen entries the user sees: Sort,
// Filter, Fontsize (Small, Medium, Large), then the entry commands. Each
// command sends its event by name, without arguments, to the list the menu was
// last opened on (dw_popup); the list's class decides what it does, and a list
// without that event ignores it. Sort runs at once, inside the click; every
// other command is queued and runs once the menu has closed. The menu takes no
// part in the frame's menu routing and has no shortcut keys.
//
// One menu serves every list of a list class. The class keeps it in
// class-wide members beside its instance count; the first list of the class
// creates it and the last one destroys it:
//
//     static inline int16_t si_instance_cnt = 0;
//     static inline std::unique_ptr<unv_pbtypes> inv_pbtypes;
//     static inline std::unique_ptr<m_popup> im_popup;
//
//     constructor: if (si_instance_cnt == 0) { inv_pbtypes = ...;
//                      im_popup = std::make_unique<m_popup>(); }
//                  ++si_instance_cnt;
//     destructor:  if (--si_instance_cnt == 0) { inv_pbtypes.reset(); im_popup.reset(); }
//     ue_popup:    im_popup->mf_set_dw(this); im_popup->popmenu(QCursor::pos());
//
// The menu has no widget parent, so it may outlive any one sheet; it must be
// gone before the QApplication is (the last list of its class ends it).
//
// Each item keeps the stock picture names it is given: toolbar_item_name()
// (the toolbar picture) and menu_image() (the picture beside its text).
class m_popup : public menu_item {
    Q_OBJECT
public:
    // The definitions of lists that show library entries: only there do the
    // entry commands that need an entry's source or library apply.
    static const QString entry_list_object;   // "dw_lib_dump_objects"
    static const QString search_list_object;  // "dw_lib_find_objects"

    m_popup();
    ~m_popup() override;

    // Remembers `dw_arg` as the list the next command goes to and enables the
    // entry commands only when it shows library entries. Opened where there is
    // no row to act on (`on_row` false: below the last row of a block list),
    // Export and Dump Block are off too.
    void mf_set_dw(dw_control* dw_arg, bool on_row = true);
    // Puts the check mark at the Fontsize item of the list's zoom (100, 110 or
    // 120 percent); no mark at any other zoom.
    void mf_init_fontsize();
    // Opens m_rows at `global_pos` (screen coordinates) and returns at once.
    void popmenu(const QPoint& global_pos);

    // The list the menu was last opened on; null until then, or once that
    // list is gone.
    QPointer<dw_control> dw_popup;

    menu_item* m_rows;
    menu_item* m_sortieren;
    menu_item* m_filter;
    menu_item* m_line1;
    menu_item* m_fontsize;
    menu_item* m_small;
    menu_item* m_medium;
    menu_item* m_large;
    menu_item* m_line2;  // the menu knows it as "m_-line2"
    menu_item* m_export;
    menu_item* m_exportandrun;
    menu_item* m_viewsource;
    menu_item* m_dash;  // the menu knows it as "m_-"
    menu_item* m_dumpblock;
    menu_item* m_dumpobject;
    menu_item* m_1;
    menu_item* m_vercontrolinfo;
    menu_item* m_xref;
    menu_item* m_xnod;
    menu_item* m_generatepbg;

private:
    menu_item* add_item(menu_item* parent, const char* name, const char* text,
                        const char* toolbar_picture, const char* menu_picture, const char* event,
                        bool at_once = false);
};

}  // namespace tarnvik
