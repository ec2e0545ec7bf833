/*
 * Builds the frame's menu bar as a tree of named items and switches part of them on and off while
 * the program runs. The constructor fills six menus from tables and then makes the connections;
 * populate_frame puts the finished tree on a main window. Later code reaches the items by name
 * through item(), so the names in the tables are keys as well as labels for the reader. Two paths
 * change the enabled state: mf_set_sheet_options sets a fixed group from its flag, and
 * mf_control_getfocus passes the current control and the items to the service, which
 * mf_set_mnu_srv must have stored before.
 */
#include "m_frame.h"

#include <QApplication>
#include <QMainWindow>

#include "app/globals.h"
#include "app/w_lib_frame.h"
#include "menus/menu_table.h"
#include "menus/unv_mnu_srv.h"

namespace tarnvik {

// A flat list of pairs, description then pattern, with commas between all parts: "Export File
// (*.S*)" is shown and "*.S*" is matched. The pieces are joined into one string, so each piece but
// the last must end in a comma; without it a pattern would run into the next description and shift
// every pair after it. For the same reason a description must not contain a comma.
const QString m_frame::open_filter = QStringLiteral(
    "PowerBuilder Library (*.PBL),*.PBL,"
    "PowerBuilder Library DLL (*.DLL),*.DLL,"
    "PBL Backup Files (*.BAK),*.BAK,"
    "PowerBuilder DynamicLibrary (*.PBD),*.PBD,"
    "PowerBuilder EXE (*.EXE),*.EXE,"
    "PocketBuilder PKL (*.PKL),*.PKL,"
    "FileMon Data (*.FIL),*.FIL,"
    "FileMon Log (*.LOG),*.LOG,"
    "PowerBuilder Target (*.PBT),*.PBT,"
    "PowerBuilder Workspace (*.PBW),*.PBW,"
    "Export File (*.S*),*.S*");

// The base class gets no parent item, since the bar is the root of the tree; the QObject owner is
// set afterwards. That owner does two jobs: it deletes the menu with itself, and parent_window
// reads it back to find the frame.
m_frame::m_frame(QObject* owner) : menu_item(QStringLiteral("m_frame"), kind::bar, nullptr) {
    setParent(owner);
    m_file = add_menu(this, "m_file", "&File");
    // The text holds the label and, after the tab, the key as the user reads it; the shortcut is
    // what binds the key, so both must be changed together. The code is the key's virtual code
    // plus 256 for Ctrl, 512 for Alt and 1024 for Shift: Ctrl+N is 256 + 78 = 334, and Alt+F4 is
    // 512 + 115 = 627. Close and Print start disabled and follow mf_set_sheet_options; Save As
    // starts disabled too, but is handed to the service with the Data items.
    add_items(m_file, {
                          {.name = "m_new",
                           .text = "&New...\tCtrl+N",
                           .shortcut = 334,
                           .microhelp = "New Textfile",
                           .picture = "new!",
                           .toolbar_text = "New,New TextFile"},
                          {.name = "m_open",
                           .text = "&Open...\tCtrl+O",
                           .shortcut = 335,
                           .microhelp = "Open File",
                           .picture = "open!",
                           .toolbar_text = "Open,Open File"},
                          {.name = "m_close",
                           .text = "&Close\tCtrl+W",
                           .shortcut = 343,
                           .microhelp = "Close active sheet",
                           .picture = "close!",
                           .toolbar_text = "Close,Close Window",
                           .enabled = false},
                          {.name = "m_-dash13", .text = "-", .enabled = false},
                          {.name = "m_saveas",
                           .text = "&Save As...\tCtrl+S",
                           .shortcut = 339,
                           .picture = "saveas!",
                           .toolbar_text = "Saveas",
                           .tag = "Event:ue_saveas",
                           .enabled = false},
                          {.name = "m_dash11", .text = "-", .enabled = false},
                          {.name = "m_print",
                           .text = "&Print\tCtrl+P",
                           .shortcut = 336,
                           .microhelp = "Print active sheet",
                           .picture = "print!",
                           .toolbar_text = "Print",
                           .enabled = false},
                          {.name = "m_printersetup",
                           .text = "Print &Setup...            ",
                           .microhelp = "Setup printer"},
                          {.name = "m_dash13", .text = "-", .enabled = false},
                          {.name = "m_exit",
                           .text = "E&xit\tAlt+F4",
                           .shortcut = 627,
                           .microhelp = "Exit program",
                           .picture = "exit!",
                           .toolbar_text = "Exit",
                           .toolbar_space = 1,
                           .item_type = 1},
                      });
    m_edit = add_menu(this, "m_edit", "&Edit");
    // Fields in an entry must stand in the order the struct declares them, or the designated
    // initializers do not compile. The separators have names of their own, different from one
    // another, because item() looks items up by name. Undo, Redo, Cut, Copy, Paste, Delete and
    // Select All start disabled until the service judges the focused control. This matters beyond
    // the look: in a frame whose keys frame_key_filter watches, Ctrl+C does nothing in a text
    // field while m_copy is disabled. Find, Find Next and Replace are not among the items passed
    // to the service.
    add_items(m_edit, {
                          {.name = "m_undo",
                           .text = "&Undo\tCtrl+Z",
                           .shortcut = 346,
                           .microhelp = "Undo last operation",
                           .picture = "undo!",
                           .toolbar_text = "Undo, Undo last operation",
                           .enabled = false,
                           .toolbar_space = 1},
                          {.name = "m_redo",
                           .text = "&Redo\tCtrl+Y",
                           .shortcut = 345,
                           .microhelp = "Redo last operation",
                           .picture = "redo!",
                           .toolbar_text = "Redo, Redo last operation",
                           .enabled = false},
                          {.name = "m_-edit2", .text = "-"},
                          {.name = "m_cut",
                           .text = "Cu&t\tCtrl+X",
                           .shortcut = 344,
                           .microhelp = "Cut text to clipboard",
                           .picture = "cut!",
                           .toolbar_text = "Cut",
                           .enabled = false},
                          {.name = "m_copy",
                           .text = "&Copy\tCtrl+C",
                           .shortcut = 323,
                           .microhelp = "Copy text to clipboard",
                           .picture = "copy!",
                           .toolbar_text = "Copy",
                           .enabled = false},
                          {.name = "m_paste",
                           .text = "&Paste\tCtrl+V",
                           .shortcut = 342,
                           .microhelp = "Paste text from clipboard",
                           .picture = "paste!",
                           .toolbar_text = "Paste",
                           .enabled = false},
                          {.name = "m_clear",
                           .text = "&Delete",
                           .microhelp = "Delete selected",
                           .picture = "clear!",
                           .toolbar_text = "Clear",
                           .enabled = false},
                          {.name = "m_-edit1", .text = "-"},
                          {.name = "m_find",
                           .text = "Find...\tCtrl+F",
                           .shortcut = 326,
                           .microhelp = "Find",
                           .picture = "find!",
                           .menu_image = "Find!",
                           .toolbar_text = "Find",
                           .tag = "Event:ue_finddlg;subscribe:1",
                           .enabled = false},
                          {.name = "m_findnext",
                           .text = "Find Next\tCtrl+G",
                           .shortcut = 327,
                           .microhelp = "Find Next",
                           .picture = "findnext!",
                           .menu_image = "FindNext!",
                           .toolbar_text = "Find Next",
                           .tag = "Event:ue_findnextdlg;subscribe:1",
                           .enabled = false},
                          {.name = "m_replace",
                           .text = "Replace...\tCtrl+H",
                           .shortcut = 328,
                           .microhelp = "Replace",
                           .picture = "replace!",
                           .menu_image = "Replace!",
                           .toolbar_text = "Replace",
                           .tag = "Event:ue_replacedlg;subscribe:1",
                           .enabled = false},
                          {.name = "m_selectall",
                           .text = "Select &All\tCtrl+A",
                           .shortcut = 321,
                           .microhelp = "Select All",
                           .picture = "selectall!",
                           .toolbar_text = "Select All",
                           .enabled = false},
                      });
    m_data = add_menu(this, "m_data", "&Data");
    // Ctrl and Shift add up in the codes: Ctrl+Shift+S is 256 + 1024 + 83 = 1363, and Ctrl+Shift+F
    // is 1280 + 70 = 1350, which keeps it apart from Find's 326. A function key alone has no
    // modifier part, so F5 is plain 116. Sort, Filter and PrintPreview go to the service in
    // mf_control_getfocus; Reload does not. A tag is a list of name:value parts with semicolons
    // between them.
    add_items(m_data, {
                          {.name = "m_sort",
                           .text = "&Sort...\tCtrl+Shift+S",
                           .shortcut = 1363,
                           .microhelp = "Open Sort Dialog",
                           .picture = "sort!",
                           .toolbar_text = "Sort",
                           .tag = "Event:ue_sortdlg",
                           .enabled = false,
                           .toolbar_space = 1},
                          {.name = "m_filter",
                           .text = "&Filter...\tCtrl+Shift+F",
                           .shortcut = 1350,
                           .microhelp = "Open Filter Dialog",
                           .picture = "where!",
                           .toolbar_text = "Filter",
                           .tag = "Event:ue_filterdlg",
                           .enabled = false},
                          {.name = "m_-data1", .text = "-"},
                          {.name = "m_printpreview",
                           .text = "&PrintPreview...                       ",
                           .microhelp = "Open Print Preview",
                           .picture = "preview!",
                           .toolbar_text = "Print Preview",
                           .tag = "Event:ue_printpreview",
                           .enabled = false},
                          {.name = "m_-data2", .text = "-"},
                          {.name = "m_refresh",
                           .text = "&Reload\tF5",
                           .shortcut = 116,
                           .microhelp = "Reload Data",
                           .picture = "update5!",
                           .toolbar_text = "Reload,Reload Data",
                           .tag = "Event:ue_reload;subscribe:1",
                           .enabled = false},
                      });
    m_tools = add_menu(this, "m_tools", "&Tools");
    // The two Datawindow items start disabled and hidden, in the menu and on the toolbar alike, so
    // showing one takes more than enabling it. Hiding an item does not free its key:
    // frame_key_filter's search looks at the shortcut and the enabled state, not at visibility, so
    // Ctrl+Shift+P (1280 + 80 = 1360) still counts as a menu key while m_preview is hidden.
    add_items(m_tools, {
                           {.name = "m_preferences",
                            .text = "&Preferences...",
                            .microhelp = "Genereal Preferences",
                            .picture = "environment!",
                            .toolbar_text = "Preferences,Application Preferences"},
                           {.name = "m_-", .text = "-", .enabled = false, .visible = false},
                           {.name = "m_preview",
                            .text = "&Preview Datawindow\tCtrl+Shift+P",
                            .shortcut = 1360,
                            .microhelp = "Preview Datawindow",
                            .picture = "editdatafreeform!",
                            .toolbar_text = "Preview DW,Preview Datawindow",
                            .tag = "Event:ue_dwpreview;subscribe:1",
                            .enabled = false,
                            .visible = false,
                            .toolbar_visible = false,
                            .toolbar_space = 2},
                           // Ctrl+Shift+S is Sort's: the label stays, the key is not
                           // this item's (Qt would fire neither of two items that
                           // share a key).
                           {.name = "m_updatedatawindow",
                            .text = "&Save Datawindow\tCtrl+Shift+S",
                            .microhelp = "Save Changes to Datawindow(s) in PBL",
                            .picture = "update5!",
                            .menu_image = "",
                            .toolbar_text = "Save DW ,Save Changes in Datawindow to PBL",
                            .tag = "Event:ue_update_dw;subscribe:1",
                            .enabled = false,
                            .visible = false,
                            .toolbar_visible = false},
                           {.name = "m_-tools4", .text = "-", .toolbar_visible = false},
                           {.name = "m_searchobjects",
                            .text = "Search Objects in Filesystem...\tF3",
                            .shortcut = 114,
                            .microhelp = "Search for Objects in Filesytem",
                            .picture = "Query5!",
                            .menu_image = "QueryGovernor!",
                            .toolbar_text = "Search ... ,Search Objects in Filesystem",
                            .tag = "Event:ue_searchobjects"},
                           {.name = "m_-tools5", .text = "-", .toolbar_visible = false},
                           {.name = "m_launchpb",
                            .text = "&Launch PB...\tCtrl+Shift+L",
                            .shortcut = 1356,
                            .microhelp = "Launch Powerbuilder with selected Datawindow",
                            .picture = "run!",
                            .toolbar_text = "Launch PB,Launch Powerbuilder",
                            .tag = "Event:ue_launch_pb;subscribe:1",
                            .toolbar_space = 1},
                       });
    m_window = add_menu(this, "m_window", "&Window");
    // The four arrangement items start disabled and are switched together by mf_set_sheet_options,
    // which lists them by name; a fifth one added here must be added to that list as well. The
    // Toolbar item starts checked, so the toolbars have to be showing at the start for the mark to
    // be true.
    add_items(m_window, {
                            {.name = "m_tilevertical",
                             .text = "Tile &Vertical",
                             .microhelp = "Arrange all as vertically tiled",
                             .picture = "tile!",
                             .toolbar_text = "Vertical,Arrange all as vertically tiled",
                             .enabled = false,
                             .toolbar_space = 1},
                            {.name = "m_tilehorizontal",
                             .text = "Tile &Horizontal",
                             .microhelp = "Arrange all as horizontally tiled",
                             .picture = "horizontal!",
                             .toolbar_text = "Horizontal,Arrange all as horizontally tiled",
                             .enabled = false},
                            {.name = "m_layer",
                             .text = "&Layer",
                             .microhelp = "Arrange all as layered",
                             .picture = "layer!",
                             .toolbar_text = "Layer,Arrange all as layered",
                             .enabled = false},
                            {.name = "m_cascade",
                             .text = "&Cascade",
                             .microhelp = "Arrange all as cascaded",
                             .picture = "cascade!",
                             .toolbar_text = "Cascade,Arrange all as cascaded",
                             .enabled = false},
                            {.name = "m_dash12", .text = "-"},
                            {.name = "m_showtoolbar",
                             .text = "&Toolbar",
                             .microhelp = "Show/Hide Toolbars",
                             .toolbar_text = "Toolbar,Toolbar On/Off",
                             .checked = true},
                        });
    m_help = add_menu(this, "m_help", "&Help");
    // Both help entries start disabled, and neither mf_set_sheet_options nor mf_control_getfocus
    // touches them. F1 keeps its code 112 all the same, so it still counts as a key of this menu.
    add_items(m_help, {
                          {.name = "m_helpindex",
                           .text = "Help &Index\tF1",
                           .shortcut = 112,
                           .microhelp = "Display Help index",
                           .picture = "help!",
                           .toolbar_text = "Index,Help Index",
                           .enabled = false,
                           .toolbar_visible = false},
                          {.name = "m_search",
                           .text = "&Search for Help on...",
                           .microhelp = "Search for Help topic",
                           .enabled = false},
                          {.name = "m_dash21", .text = "-"},
                          {.name = "m_aboutlorvane",
                           .text = "&About...",
                           .microhelp = "Display \"About\" window",
                           .item_type = 2},
                      });

    // The connections come last, when all six menus are filled and each item can be found by its
    // name.
    connect_commands();
    connect_window_items();
    connect_print_items();
}

// Takes the window as an argument instead of asking parent_window, so the menu can be put on a
// main window that is not its owner.
void m_frame::populate_frame(QMainWindow& frame) {
    // The look's colours are the desktop's menu, highlight and button-face
    // colours, which Qt draws menus and toolbars with already; the pictures
    // show beside the entries.
    populate_main_window(*this, frame);
}

// The owner is tested at each call, not remembered, so a later change of parent takes effect at
// once. Callers must be ready for null, as mf_control_getfocus is.
w_lib_frame* m_frame::parent_window() const {
    if (auto* owner = qobject_cast<w_lib_frame*>(parent()))
        return owner;
    // Reached when the owner is null or some other kind of object: the program's global frame
    // stands in.
    return gw_frame();
}

// Replaces the service used until now. Null is accepted and turns mf_control_getfocus into a call
// that does nothing.
int16_t m_frame::mf_set_mnu_srv(unv_mnu_srv* anv_mnu_srv) {
    inv_mnu_service = anv_mnu_srv;
    // The result is 1 for null too, so it does not tell whether a service is in place.
    return 1;
}

// Sets all six items to the same state, whatever each one had before. Save As is left out because
// its state comes from the control, through mf_control_getfocus.
void m_frame::mf_set_sheet_options(bool a_b_flag) {
    // The result of item() is used without a test, so each name here must match an entry in the
    // tables exactly; renaming one there means renaming it here.
    for (const char* name :
         {"m_print", "m_close", "m_tilevertical", "m_tilehorizontal", "m_layer", "m_cascade"})
        item(QString::fromLatin1(name))->set_enabled(a_b_flag);
}

// Brings the Edit items, the Data items and Save As up to date with the control the user is
// working in. It decides nothing itself: it picks the control and leaves each item's state to the
// service.
void m_frame::mf_control_getfocus() {
    // Without a service the items keep the state they have, which at the start is disabled.
    if (inv_mnu_service == nullptr)
        return;
    const w_lib_frame* frame = parent_window();
    // The frame's own answer comes first; the application's focus widget serves only when there is
    // no frame. Either may be null when nothing has the focus, and that null is passed on to the
    // service.
    QWidget* control = frame != nullptr ? frame->wf_menu_control() : QApplication::focusWidget();
    // The arguments are matched by position and are all menu items, so two swapped ones would
    // still compile and switch the wrong entries. The order is not the menu's: Undo and Redo come
    // after Delete here.
    inv_mnu_service->uf_change_edit_for_control(control, item("m_cut"), item("m_copy"),
                                                item("m_paste"), item("m_clear"), item("m_undo"),
                                                item("m_redo"), item("m_selectall"));
    // Called for the same control whatever its kind, not only for lists, so the service also gets
    // to set these items when the focus moves away from a list.
    inv_mnu_service->uf_change_options_for_dw(control, item("m_sort"), item("m_filter"),
                                              item("m_printpreview"), item("m_saveas"));
}

}  // namespace tarnvik
