#pragma once

#include <cstdint>

#include "runtime/menu_item.h"

class QMainWindow;

namespace tarnvik {

class unv_mnu_srv;
class w_lib_frame;

// The frame menu: its six drop-down menus (File, Edit, Data, Tools, Window,
// Help) with their items, and through the items' pictures the frame's
// toolbar. The items that only make sense with a sheet open, those that
// follow the focused control and those the routing service subscribes are
// switched from outside; the menu decides nothing itself.
class m_frame : public menu_item {
    Q_OBJECT
public:
    // A bar menu owned by `owner` (the frame), which destroys it with itself.
    explicit m_frame(QObject* owner = nullptr);

    // Keeps the routing service that the item scripts call. 1.
    int16_t mf_set_mnu_srv(unv_mnu_srv* anv_mnu_srv);
    // Enables or disables Print, Close and the four window arrangement items.
    void mf_set_sheet_options(bool a_b_flag);
    // Has the routing service set the Edit items and Sort, Filter, Print
    // Preview and Save As from the control that has the focus now (the
    // frame's wf_menu_control: a sheet's control while a menu holds it).
    void mf_control_getfocus();

    // Fills the frame's menu bar and its toolbar (object name "toolbar") with
    // the menu's drop-downs and buttons in the frame menu's common look, and
    // puts every item's key on the frame.
    void populate_frame(QMainWindow& frame);

    // ParentWindow: the frame that owns the menu, else the application's frame
    // (null when there is none).
    w_lib_frame* parent_window() const;

    // The item of that member name anywhere in the menu.
    menu_item* item(const QString& name) const { return find(name); }

    menu_item* m_file;
    menu_item* m_edit;
    menu_item* m_data;
    menu_item* m_tools;
    menu_item* m_window;
    menu_item* m_help;
    unv_mnu_srv* inv_mnu_service = nullptr;

    // The filter of the File/Open dialog.
    static const QString open_filter;

private:
    // The items' click commands, by group (each in a file of its own).
    void connect_commands();
    void connect_window_items();
    void connect_print_items();

    void open_file();
    void close_sheet();
};

}  // namespace tarnvik
