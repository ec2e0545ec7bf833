/*
 * Builds the menu bar and toolbar of a print preview window and turns each click into a named
 * event on that window. The constructor fills the menus from item tables, then wires the items by
 * name; `populate_window` afterwards puts the result on the window. What an event does is the
 * window's business. The window reports back through `mf_set_ruler`, `mf_set_scrolling` and
 * `mf_set_state`. The last two store flags and let `apply_state` work out again which items are
 * enabled, so no click handler switches an item itself.
 */
#include "m_printpreview.h"

#include <QAction>
#include <QMainWindow>
#include <QPalette>
#include <QToolBar>

#include "menus/frame_printer.h"
#include "menus/menu_table.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"

namespace tarnvik {

namespace {

// The page moves the page items ask the window for.
constexpr int32_t page_first = -1;
// One event carries all four moves, so the number alone tells the window which one is meant. The
// values must stay distinct and agree with the window's handling of `ue_scroll_to_page`.
constexpr int32_t page_prev = -2;
constexpr int32_t page_next = -3;
constexpr int32_t page_last = -4;

// Writes `enabled` only where it differs, so that a repeated state writes
// nothing.
void enable(menu_item* item, bool enabled) {
    if (item->enabled() != enabled)
        item->set_enabled(enabled);
}

}  // namespace

// The bar starts without a parent item, and the window is kept by address because every event goes
// to it.
m_printpreview::m_printpreview(QMainWindow& window)
    : menu_item(QStringLiteral("m_printpreview"), kind::bar, nullptr), window_(&window) {
    // Qt ownership: the window deletes the menu together with its other children, so nobody else
    // should delete it. It also keeps `window_` pointing at a live window for as long as clicks
    // can arrive.
    setParent(&window);
    // The key shown after the tab in a text and the `shortcut` number are separate values, so
    // changing a key means changing both. The toolbar order is independent of the menu order: Save
    // has 2 and Close 3, although Close stands first in the menu.
    m_file = add_menu(this, "m_file", "&File");
    add_items(
        m_file,
        {
            {.name = "m_open",
             .text = "&Open...\tCtrl+O",
             .shortcut = 335,
             .microhelp = "Open Report",
             .picture = "custom050!",
             .toolbar_text = "Open,Open Report",
             .toolbar_order = 1},
            {.name = "m_close",
             .text = "&Close",
             .microhelp = "Close Report",
             .picture = "custom039!",
             .toolbar_text = "Close,Close Report",
             .toolbar_order = 3},
            {.name = "m_sep_1_1", .text = "-"},
            {.name = "m_saveas",
             .text = "Save &as...\tCtrl+S",
             .shortcut = 339,
             .microhelp = "Save Report",
             .picture = "saveas!",
             .toolbar_text = "Save,Save Report",
             .toolbar_order = 2},
            {.name = "m_sep_1_2", .text = "-"},
            {.name = "m_printer_setup", .text = "Printer &Setup...", .microhelp = "Printer Setup"},
            // A toolbar text but no picture: no button.
            {.name = "m_print_dialog",
             .text = "&Print...\tCtrl+P",
             .shortcut = 336,
             .microhelp = "Print Report with additional Options",
             .toolbar_text = "Print,Print Report"},
            // On the toolbar only.
            {.name = "m_print",
             .text = "&Print",
             .microhelp = "Print Report immediately",
             .picture = "print!",
             .toolbar_text = "Print,Print Report immediately",
             .visible = false,
             .toolbar_space = 1,
             .toolbar_order = 5},
            {.name = "m_sep_1_3", .text = "-"},
            // A picture, but the button is switched off.
            {.name = "m_exit",
             .text = "&Exit",
             .microhelp = "Exit Preview",
             .picture = "exit!",
             .toolbar_visible = false,
             .item_type = 1},
        });
    // The orders continue the File menu's numbering, which ends at 5, with gaps between groups: 9
    // to 12, 20 to 23, then 30. The ruler item starts out checked, and `mf_set_ruler` corrects the
    // check later.
    m_view = add_menu(this, "m_view", "&View");
    add_items(m_view, {
                          {.name = "m_ruler",
                           .text = "&Ruler",
                           .microhelp = "Show Ruler / Hide Ruler",
                           .picture = "parameter!",
                           .toolbar_text = "Ruler,Show/Hide Ruler",
                           .toolbar_space = 1,
                           .toolbar_order = 9,
                           .checked = true,
                           .check_by_program = true},
                          {.name = "m_zoom",
                           .text = "&Zoom...",
                           .microhelp = "Zoom Preview",
                           .picture = "sizeboth!",
                           .toolbar_text = "Zoom,Zoom Pagepreview",
                           .toolbar_order = 10},
                          {.name = "m_full_height",
                           .text = "Full Height",
                           .microhelp = "Zoom Page to fit full height",
                           .picture = "sizevertical!",
                           .toolbar_text = "Height,Full Height",
                           .visible = false,
                           .toolbar_order = 11},
                          {.name = "m_full_width",
                           .text = "Full Width",
                           .microhelp = "Zoom Page to fit full width",
                           .picture = "sizehorizontal!",
                           .toolbar_text = "Width,Full Width",
                           .visible = false,
                           .toolbar_order = 12},
                          {.name = "m_sep_2_1", .text = "-"},
                          {.name = "m_page_first",
                           .text = "&First Page",
                           .microhelp = "Scroll to first page",
                           .picture = "vcrfirst!",
                           .toolbar_text = "First,First page",
                           .toolbar_space = 1,
                           .toolbar_order = 20},
                          {.name = "m_page_prev",
                           .text = "&Previous page",
                           .microhelp = "Scroll to previous page",
                           .picture = "vcrprior!",
                           .toolbar_text = "Previous,Prvious page",
                           .toolbar_order = 21},
                          {.name = "m_page_next",
                           .text = "&Next page",
                           .microhelp = "Scroll to next page",
                           .picture = "vcrnext!",
                           .toolbar_text = "Next,Next page",
                           .toolbar_order = 22},
                          {.name = "m_page_last",
                           .text = "&Last page",
                           .microhelp = "Scroll to last page",
                           .picture = "vcrlast!",
                           .toolbar_text = "Last,Last page",
                           .toolbar_order = 23},
                          {.name = "m_page_goto",
                           .text = "&Goto page...\tCtrl+G",
                           .shortcut = 327,
                           .microhelp = "Goto page ",
                           .picture = "viewpainter!",
                           .toolbar_text = "Goto,Goto page",
                           .toolbar_space = 1,
                           .toolbar_order = 30},
                      });
    // Topic is disabled here, gets no command and is not touched by `apply_state`, so it stays
    // disabled.
    m_hilfe = add_menu(this, "m_hilfe", "?");
    add_items(m_hilfe, {{.name = "m_hilfe_topic", .text = "Topic", .enabled = false}});

    // Must come after all three menus are filled, because the commands look their items up by
    // name.
    connect_commands();
}

// Local helpers each build the action for one kind of event, and the list below pairs them with
// items. A name used there must match one in the constructor's tables exactly.
void m_printpreview::connect_commands() {
    // Each command item: its click fires its event on the window, its hover
    // shows its microhelp.
    const auto command = [this](const char* item_name, auto fire) {
        menu_item* entry = item(QString::fromLatin1(item_name));
        // `fire` is captured by value, since the connection lives on long after this function and
        // its locals are gone.
        connect(entry, &menu_item::clicked, this, [this, fire] { fire(window_); });
        connect_microhelp(*entry);
    };
    // Events that run within the click, to their end.
    const auto event = [](const char* name) {
        // Only the pointer to the name is kept, not its text. That works because the callers pass
        // string literals, which last as long as the program; a temporary buffer would not do.
        return [name](QObject* window) { trigger_event(window, name); };
    };
    const auto scroll_to = [](int32_t page) {
        return [page](QObject* window) { trigger_event(window, "ue_scroll_to_page", page); };
    };
    const auto zoom_full = [](const char* mode) {
        return [mode](QObject* window) {
            trigger_event(window, "ue_dwn_zoom_full", QString::fromLatin1(mode));
        };
    };
    // Events queued for the window: they run after the click has returned.
    const auto posted = [](const char* name) {
        return [name](QObject* window) { post_event(window, name); };
    };

    command("m_open", event("ue_file_open"));
    command("m_close", event("ue_file_close"));
    command("m_saveas", event("ue_file_saveas"));
    // Goes past the window to the same shared printer that the frame's Print and Print Setup use,
    // so a change made here holds for the frame too.
    command("m_printer_setup", [](QObject*) { print_setup(frame_printer()); });
    command("m_print_dialog", event("ue_dlg_printoptions"));
    command("m_print", event("ue_print"));
    command("m_exit", event("ue_exit"));
    // The click asks for the opposite of the check; the window sets the check
    // from what the report took.
    menu_item* ruler = item(QStringLiteral("m_ruler"));
    command("m_ruler",
            [ruler](QObject* window) { trigger_event(window, "ue_set_ruler", !ruler->checked()); });
    command("m_zoom", posted("ue_dlg_zoom"));
    command("m_full_height", zoom_full("h"));
    command("m_full_width", zoom_full("w"));
    command("m_page_first", scroll_to(page_first));
    command("m_page_prev", scroll_to(page_prev));
    command("m_page_next", scroll_to(page_next));
    command("m_page_last", scroll_to(page_last));
    command("m_page_goto", posted("ue_dlg_goto_page"));
}

// Hooks only the actions that exist at the time of the call. `item` is captured by reference, so
// it has to live as long as the connection does.
void m_printpreview::connect_microhelp(menu_item& item) {
    // The microhelp goes to the window's setmicrohelp alone: Qt's own status
    // tip would write it into the window's status bar past the window.
    for (QAction* action : {item.action(), item.toolbar_action()}) {
        if (action == nullptr)
            continue;
        action->setStatusTip(QString());
        connect(action, &QAction::hovered, this, [this, &item] { uf_setmicrohelp(item); });
    }
}

// An item without microhelp sends a single blank, so the event's text is never empty.
void m_printpreview::uf_setmicrohelp(const menu_item& am_menu) {
    const QString text = am_menu.microhelp();
    trigger_event(window_, "setmicrohelp", text.isEmpty() ? QStringLiteral(" ") : text);
}

void m_printpreview::populate_window() {
    QToolBar& toolbar = populate_main_window(*this, *window_);
    // The toolbar in the button-face colour, drawn as a gradient from a
    // lighter shade at the top. A style sheet, since styles paint a toolbar
    // from the palette's plain colours (a gradient brush reads as black), and
    // without the style's border, which would paint the gradient black too.
    const QColor face = toolbar.palette().color(QPalette::Button);
    // `lighter(112)` raises the brightness by 12 percent: a face of #c8c8c8 (200) gives #e0e0e0
    // (224) at the top. Brightness stops at 255, so a light grey such as #f0f0f0 starts from plain
    // white.
    toolbar.setStyleSheet(QStringLiteral("QToolBar { border: none; background-color: "
                                         "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                         "stop: 0 %1, stop: 1 %2); }")
                              .arg(face.lighter(112).name(), face.name()));
}

// Only moves the check and fires no `ue_set_ruler`, so the window can call it while handling that
// event without starting a loop.
void m_printpreview::mf_set_ruler(bool ab_ruler) {
    menu_item* ruler = item(QStringLiteral("m_ruler"));
    if (ruler->checked() != ab_ruler)
        ruler->set_checked(ab_ruler);
}

// The flags are kept even while no report is loaded or a job runs; they take effect once
// `apply_state` finds the report usable again.
void m_printpreview::mf_set_scrolling(bool ab_prev, bool ab_next) {
    page_prev_ = ab_prev;
    page_next_ = ab_next;
    apply_state();
}

void m_printpreview::mf_set_state(bool ab_report_loaded, bool ab_job_running) {
    report_loaded_ = ab_report_loaded;
    job_running_ = ab_job_running;
    apply_state();
}

// Derives each state from the four stored flags, so the order of the setter calls does not matter.
// On the first of several pages (previous false, next true) with a report loaded and no job, First
// and Previous are off while Next, Last and Goto are on. When a job starts, all of them go off,
// and its end brings the same picture back.
void m_printpreview::apply_state() {
    // These three need no report, so only a running job blocks them.
    for (const char* name : {"m_open", "m_printer_setup", "m_exit"})
        enable(item(QString::fromLatin1(name)), !job_running_);
    const bool report = report_loaded_ && !job_running_;
    for (const char* name : {"m_close", "m_saveas", "m_print_dialog", "m_print", "m_ruler",
                             "m_zoom", "m_full_height", "m_full_width"})
        enable(item(QString::fromLatin1(name)), report);
    // Each page item is written by its own flag, so none stays behind when
    // its partner was set otherwise.
    enable(item(QStringLiteral("m_page_first")), report && page_prev_);
    enable(item(QStringLiteral("m_page_prev")), report && page_prev_);
    enable(item(QStringLiteral("m_page_next")), report && page_next_);
    enable(item(QStringLiteral("m_page_last")), report && page_next_);
    // Goto needs somewhere to go: with neither direction open, as in a report of one page, it is
    // off.
    enable(item(QStringLiteral("m_page_goto")), report && (page_prev_ || page_next_));
}

}  // namespace tarnvik
