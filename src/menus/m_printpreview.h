#pragma once

#include "runtime/menu_item.h"

class QMainWindow;

namespace tarnvik {

// The menu of the print preview window: File, View and "?", and through the
// items' pictures the window's toolbar. Every command goes to the window as
// one of its events, fired by name; the menu keeps no state of the preview,
// the window tells it the ruler setting, the possible page moves and whether
// a report is loaded or a job runs.
class m_printpreview : public menu_item {
    Q_OBJECT
public:
    // The menu of `window` (its parent window, which owns it). Items fire the
    // window's events by name: triggered, or posted where the item says so.
    explicit m_printpreview(QMainWindow& window);

    // Fills the window's menu bar, a toolbar (object name "toolbar", buttons
    // sorted by toolbar order) and puts the keys on the window as window
    // shortcuts.
    void populate_window();

    // Sets the Ruler check to whether the rulers are shown.
    void mf_set_ruler(bool ab_ruler);
    // Enables First and Previous page by whether a page before the one shown
    // exists (`ab_prev`), Next and Last page by whether one after it exists
    // (`ab_next`), and Goto page by either.
    void mf_set_scrolling(bool ab_prev, bool ab_next);
    // Open, Printer Setup and Exit are enabled unless a job runs; Close, Save
    // As, Print..., Print, Ruler, Zoom, Full Height, Full Width and the page
    // items only while a report is loaded and no job runs (the page items
    // then as the last mf_set_scrolling said).
    void mf_set_state(bool ab_report_loaded, bool ab_job_running);

    // The item of that member name anywhere in the menu.
    menu_item* item(const QString& name) const { return find(name); }

    menu_item* m_file;
    menu_item* m_view;
    menu_item* m_hilfe;

private:
    void connect_commands();
    // Hovering an entry or its button shows the item's microhelp through the
    // window's setmicrohelp.
    void connect_microhelp(menu_item& item);
    void uf_setmicrohelp(const menu_item& am_menu);
    void apply_state();

    QMainWindow* window_;
    bool report_loaded_ = true;
    bool job_running_ = false;
    bool page_prev_ = true;
    bool page_next_ = true;
};

}  // namespace tarnvik
