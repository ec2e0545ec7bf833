/*
 * Checks the frame's menu both as a model of named items and as the Qt bar, drop-downs and toolbar
 * built from it. Tests of the model alone create an m_frame directly and call populate or
 * populate_frame before they look at widgets. Tests that need the subscription service, dialogs or
 * live keys create an app_environment first, and most of those open a real frame. Expected values
 * stand in tables in menu order, so moving, adding or hiding an item usually means changing
 * several of them together.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <map>

#include "../app/app_environment.h"
#include "app/w_lib_about.h"
#include "app/w_lib_app_preferences.h"
#include "menus/common_look.h"
#include "menus/m_frame.h"
#include "menus/toolbar_buttons.h"
#include "menus/unv_mnu_srv.h"

namespace tarnvik {

// Reads the item tree without any widget first, then fills a toolbar from the same tree.
TEST(m_frame, bar_menus_and_toolbar_in_menu_order) {
    m_frame menu;
    QStringList titles;
    for (const menu_item* sub : menu.items())
        titles << sub->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Data", "&Tools", "&Window", "&Help"}));
    // Separators and hidden items count too: File's ten are seven entries and the three lines that
    // the next test finds at 3, 5 and 8.
    EXPECT_EQ(menu.m_file->items().size(), 10);
    EXPECT_EQ(menu.m_edit->items().size(), 12);
    EXPECT_EQ(menu.m_data->items().size(), 6);
    EXPECT_EQ(menu.m_tools->items().size(), 8);
    EXPECT_EQ(menu.m_window->items().size(), 6);
    EXPECT_EQ(menu.m_help->items().size(), 4);
    EXPECT_EQ(menu.item("m_open")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(menu.item("m_exit")->action()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_TRUE(menu.item("m_showtoolbar")->checked());
    // Hidden in the menu, which is also why the toolbar below has no "Preview DW" button.
    EXPECT_FALSE(menu.item("m_preview")->visible());

    QToolBar toolbar;
    menu.populate(toolbar);
    QStringList buttons;
    for (const QAction* action : toolbar.actions()) {
        // Separators are actions too, but have no label to compare.
        if (!action->isSeparator())
            buttons << action->iconText();
    }
    // Exit follows Print directly, because Printer Setup, which stands between them in the menu,
    // has no button.
    EXPECT_EQ(buttons.mid(0, 6), (QStringList{"New", "Open", "Close", "Saveas", "Print", "Exit"}));
    EXPECT_FALSE(buttons.contains("Preview DW"));
    EXPECT_TRUE(buttons.contains("Launch PB"));
}

TEST(m_frame, separators_show_as_lines_with_no_text) {
    m_frame menu;
    QMenuBar bar;
    menu.populate(bar);
    struct Case {
        QString title;
        // Counted from zero over all the actions of the drop-down, hidden ones included: 3 in File
        // is the fourth action, just after New, Open and Close.
        std::vector<qsizetype> separators;  // positions in the drop-down
    };
    const Case cases[] = {
        {"&File", {3, 5, 8}},   // after Close, after Save As, before Exit
        {"&Edit", {2, 7}},      // after Redo, after Delete
        {"&Data", {2, 4}},      // after Filter, after Print Preview
        {"&Tools", {1, 4, 6}},  // the first one hidden
        {"&Window", {4}},       // before Toolbar
        {"&Help", {2}},         // before About
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Found through the bar's actions rather than the model, so the test looks at what the
        // user is shown. It stays null if no title matches, ampersand included.
        const QMenu* dropdown = nullptr;
        for (const QAction* action : bar.actions())
            if (action->text() == c.title)
                dropdown = action->menu();
        ASSERT_NE(dropdown, nullptr);
        const QList<QAction*> actions = dropdown->actions();
        // Every position is checked, not just the listed ones, so a line too many fails as surely
        // as a missing one.
        for (qsizetype i = 0; i < actions.size(); ++i) {
            SCOPED_TRACE(i);
            const bool separator =
                std::find(c.separators.begin(), c.separators.end(), i) != c.separators.end();
            EXPECT_EQ(actions[i]->isSeparator(), separator);
            // A separator with text is drawn as a titled section showing it.
            EXPECT_NE(actions[i]->text().toStdString(), "-");
            if (separator) {
                EXPECT_EQ(actions[i]->text().toStdString(), "");
            }
        }
    }
    EXPECT_EQ(menu.item("m_dash11")->text().toStdString(), "-");  // the menu model still says "-"
}

TEST(m_frame, sheet_options_switch_print_close_and_the_arrangements) {
    m_frame menu;
    // The call switches exactly the sheet-dependent items. Save As stays disabled after true and
    // Open stays enabled after false, which shows that others are left alone.
    menu.mf_set_sheet_options(true);
    for (const char* name :
         {"m_print", "m_close", "m_tilevertical", "m_tilehorizontal", "m_layer", "m_cascade"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(menu.item(QString::fromUtf8(name))->enabled());
    }
    EXPECT_FALSE(menu.item("m_saveas")->enabled());
    menu.mf_set_sheet_options(false);
    EXPECT_FALSE(menu.item("m_close")->enabled());
    EXPECT_TRUE(menu.item("m_open")->enabled());
}

TEST(unv_mnu_srv, binding_the_frame_builds_the_subscription_table) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    // The service is reached through a global pointer, and opening the frame has already bound it.
    // The table is therefore filled before this test makes any call of its own.
    unv_mnu_srv& service = *gnv_mnu_srv();
    EXPECT_EQ(frame.menu_id()->inv_mnu_service, &service);
    // Turns each row into "item event", read afresh at every call, so the same lambda serves
    // before and after the second binding.
    const auto table = [&] {
        QStringList rows;
        for (const auto& row : service.subscriptions())
            rows << row.mn_item->name() + " " + row.s_event;
        return rows;
    };
    // The rows follow the walk through the menu: the Edit items first, then Data, then Tools.
    const QStringList expected = {
        "m_find ue_finddlg",       "m_findnext ue_findnextdlg", "m_replace ue_replacedlg",
        "m_refresh ue_reload",     "m_preview ue_dwpreview",    "m_updatedatawindow ue_update_dw",
        "m_launchpb ue_launch_pb",
    };
    EXPECT_EQ(table(), expected);
    EXPECT_FALSE(frame.menu_id()->item("m_launchpb")->enabled());  // disabled by the walk
    // Binding the same frame again still returns 1, but must not append the seven rows a second
    // time.
    EXPECT_EQ(service.uf_set_frame(&frame), 1);
    EXPECT_EQ(table(), expected);  // a second binding adds nothing

    // The list names the events to enable, and subscribed items whose event is not in it are
    // disabled. "UE_RELOAD" differs from the stored "ue_reload" in case and so matches nothing.
    service.uf_change_by_subscription(
        {"ue_finddlg", "ue_findnextdlg", "ue_replacedlg", "UE_RELOAD"});
    m_frame& menu = *frame.menu_id();
    EXPECT_TRUE(menu.item("m_find")->enabled());
    EXPECT_TRUE(menu.item("m_replace")->enabled());
    EXPECT_FALSE(menu.item("m_refresh")->enabled());  // exact comparison
    // Each call sets the whole state and does not add to the last one: m_find, enabled a moment
    // ago, goes off again because its event is no longer listed.
    service.uf_change_by_subscription({"ue_reload"});
    EXPECT_FALSE(menu.item("m_find")->enabled());
    EXPECT_TRUE(menu.item("m_refresh")->enabled());
    // An empty list is valid and disables every subscribed item.
    service.uf_change_by_subscription({});
    for (const auto& row : service.subscriptions())
        EXPECT_FALSE(row.mn_item->enabled()) << row.mn_item->name().toStdString();
}

TEST(unv_mnu_srv, tags_name_events_in_any_case_and_subscribe_with_any_value) {
    test::app_environment env;
    // A menu of the test's own, not bound to a frame, so its tags can be changed before the
    // service walks it.
    m_frame menu;
    // Key and event name are read in any case and the name is stored in lower case, but the space
    // before the semicolon stays: "Ue_New " becomes "ue_new ". Subscribe:0 subscribes just as 1
    // does, since only the key's presence counts.
    menu.item("m_new")->set_tag(";x EVENT:Ue_New ;Subscribe:0");
    // Without an event part the item is still subscribed, with an empty event name.
    menu.item("m_print")->set_tag("subscribe:1");
    unv_mnu_srv& service = *gnv_mnu_srv();
    service.uf_init_subscriptions(&menu);
    QStringList rows;
    for (const auto& row : service.subscriptions())
        rows << row.mn_item->name() + "=" + row.s_event;
    // Only the first two rows are compared. Both items are in File, the first menu walked, and the
    // menu's own tagged items follow them.
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"m_new=ue_new ", "m_print="}));
}

TEST(m_frame, tools_and_help_open_their_windows) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    QStringList seen;
    // Each trigger below blocks in the modal dialog's own event loop, so the dialog must be closed
    // from within that loop. The timer ticks there, and it has to be running before the first
    // trigger or the test would hang.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // A tick with no modal dialog open finds null and does nothing. After reject() the dialog
        // is hidden, so later ticks do not record its title again.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen << dialog->windowTitle();
            dialog->reject();
        }
    });
    closer.start(20);
    frame.menu_id()->item("m_preferences")->action()->trigger();
    frame.menu_id()->item("m_aboutlorvane")->action()->trigger();
    // The order also shows that the first trigger returned only once its dialog was closed.
    EXPECT_EQ(seen, (QStringList{"General Options", "About Tarnvik"}));
}

TEST(w_lib_about, shows_the_product_line_and_closes_with_ok_enter_or_escape) {
    struct Case {
        const char* name;
        // Called on a window that is already shown. Return is sent to the button and Escape to the
        // window itself, so both ways of taking keys are covered.
        std::function<void(w_lib_about&)> close;
    };
    const Case cases[] = {
        {"OK", [](w_lib_about& about) { about.cb_ok->click(); }},
        {"Enter", [](w_lib_about& about) { QTest::keyClick(about.cb_ok, Qt::Key_Return); }},
        {"Escape", [](w_lib_about& about) { QTest::keyClick(&about, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that one closed by an earlier case cannot make a later
        // one pass.
        w_lib_about about;
        // show() and not exec(): the test keeps control and can close the window itself.
        about.show();
        EXPECT_EQ(about.windowTitle(), "About Tarnvik");
        EXPECT_TRUE(about.st_1->text().startsWith("Tarnvik - "));
        EXPECT_TRUE(about.st_1->text().endsWith(" 1.1.8a"));
        EXPECT_EQ(about.cb_ok->text(), "OK");
        c.close(about);
        EXPECT_FALSE(about.isVisible());
    }
}

namespace {

// Renders at one fixed size, so that two pictures can be compared pixel by pixel with == and !=.
QImage image_of(const QIcon& icon) {
    return icon.pixmap(22).toImage();
}

// The item whose toolbar button `action` is.
const menu_item* item_of(const QAction* action) {
    // The button's action is a child of its menu item, so the parent leads back to the item. The
    // cast gives null for an action whose parent is something else.
    return qobject_cast<const menu_item*>(action->parent());
}

}  // namespace

TEST(m_frame, the_toolbar_shows_27_buttons_in_menu_order_each_with_a_picture_of_its_own) {
    using Case = test::toolbar_button_case;
    // Each row holds the item's name, picture name, label and tooltip, and then whether a gap
    // comes before the button. Pictures and labels do not always follow the item's name, as in
    // m_filter with "where!".
    const Case cases[] = {
        {"m_new", "new!", "New", "New TextFile", false},
        {"m_open", "open!", "Open", "Open File", false},
        {"m_close", "close!", "Close", "Close Window", false},
        {"m_saveas", "saveas!", "Saveas", "Saveas", false},
        {"m_print", "print!", "Print", "Print", false},
        {"m_exit", "exit!", "Exit", "Exit", true},
        {"m_undo", "undo!", "Undo", " Undo last operation", true},
        {"m_redo", "redo!", "Redo", " Redo last operation", false},
        {"m_cut", "cut!", "Cut", "Cut", false},
        {"m_copy", "copy!", "Copy", "Copy", false},
        {"m_paste", "paste!", "Paste", "Paste", false},
        {"m_clear", "clear!", "Clear", "Clear", false},
        {"m_find", "find!", "Find", "Find", false},
        {"m_findnext", "findnext!", "Find Next", "Find Next", false},
        {"m_replace", "replace!", "Replace", "Replace", false},
        {"m_selectall", "selectall!", "Select All", "Select All", false},
        {"m_sort", "sort!", "Sort", "Sort", true},
        {"m_filter", "where!", "Filter", "Filter", false},
        {"m_printpreview", "preview!", "Print Preview", "Print Preview", false},
        {"m_refresh", "update5!", "Reload", "Reload Data", false},
        {"m_preferences", "environment!", "Preferences", "Application Preferences", false},
        {"m_searchobjects", "Query5!", "Search ... ", "Search Objects in Filesystem", false},
        {"m_launchpb", "run!", "Launch PB", "Launch Powerbuilder", true},
        {"m_tilevertical", "tile!", "Vertical", "Arrange all as vertically tiled", true},
        {"m_tilehorizontal", "horizontal!", "Horizontal", "Arrange all as horizontally tiled",
         false},
        {"m_layer", "layer!", "Layer", "Arrange all as layered", false},
        {"m_cascade", "cascade!", "Cascade", "Arrange all as cascaded", false},
    };
    m_frame menu;
    QMainWindow frame;
    menu.populate_frame(frame);
    // Found by its object name, which populate_frame must therefore set to exactly "toolbar".
    const auto* toolbar = frame.findChild<QToolBar*>("toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Splits the toolbar's actions into the buttons and, at the same index, whether a gap stands
    // before each one.
    const test::toolbar_buttons shown(*toolbar);
    const QList<QAction*>& buttons = shown.buttons;
    const std::vector<bool>& gaps = shown.gaps;
    // An ASSERT, because the loop indexes buttons and gaps by the table's size and would run past
    // the end if there were fewer.
    ASSERT_EQ(buttons.size(), qsizetype(std::size(cases)));
    std::vector<QImage> images;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.item);
        const QAction* button = buttons[qsizetype(i)];
        const menu_item* item = menu.item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item_of(button), item);
        // The very same action object, so a change to the item's toolbar action shows on the
        // button at once.
        EXPECT_EQ(button, item->toolbar_action());
        EXPECT_EQ(item->toolbar_item_name(), QString::fromLatin1(c.picture));
        EXPECT_EQ(button->iconText(), QString::fromLatin1(c.label));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip));
        // For example, m_exit at i = 5 needs a gap before it, while m_print at i = 4 must have
        // none.
        EXPECT_EQ(gaps[i], c.gap && i > 0);
        EXPECT_FALSE(button->icon().isNull());
        images.push_back(image_of(button->icon()));
        EXPECT_FALSE(images.back().isNull());
    }
    // Compares each pair once, 27 * 26 / 2 = 351 comparisons, so two picture names that lead to
    // the same drawing are caught as well.
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << cases[i].item << " and " << cases[j].item;
    }
}

TEST(m_frame, entries_show_their_menu_image_which_may_differ_from_the_button) {
    struct Case {
        const char* item;
        const char* menu_image;  // "" for none
        bool same_as_button;     // the entry shows the button's picture
    };
    // Image names are compared as written, capitals included, while the pictures are compared as
    // drawn: "Find!" must be reported with its capital and still draw the same as "find!".
    const Case cases[] = {
        {"m_new", "new!", true},
        {"m_saveas", "saveas!", true},
        {"m_exit", "exit!", true},
        {"m_undo", "undo!", true},
        {"m_find", "Find!", true},  // capitals: the same picture as "find!"
        {"m_findnext", "FindNext!", true},
        {"m_replace", "Replace!", true},
        {"m_sort", "sort!", true},
        {"m_refresh", "update5!", true},
        {"m_searchobjects", "QueryGovernor!", false},  // "Query5!" on the toolbar
        {"m_preview", "editdatafreeform!", true},
        {"m_updatedatawindow", "", false},  // a button's picture, but no menu image
        {"m_helpindex", "help!", true},
        {"m_printersetup", "", false},  // no picture at all
        {"m_showtoolbar", "", false},
        {"m_aboutlorvane", "", false},
    };
    m_frame menu;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const menu_item* item = menu.item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->menu_image(), QString::fromLatin1(c.menu_image));
        // The first character of "" is the terminator, so this expects a missing icon exactly
        // where the table names no image.
        EXPECT_EQ(item->action()->icon().isNull(), *c.menu_image == '\0');
        // Compares only where both pictures exist. For rows without an image or without a button
        // the last column is not read.
        if (item->toolbar_action() != nullptr && !item->action()->icon().isNull()) {
            EXPECT_EQ(image_of(item->action()->icon()) == image_of(item->toolbar_action()->icon()),
                      c.same_as_button);
        }
    }
}

TEST(m_frame, the_common_look_is_tahoma_8_on_bar_dropdowns_and_toolbar) {
    m_frame menu;
    QMainWindow frame;
    menu.populate_frame(frame);
    QList<const QWidget*> widgets{frame.menuBar(), frame.findChild<QToolBar*>("toolbar")};
    // The drop-downs are asked for after populate_frame, which builds them.
    for (const menu_item* submenu : menu.items())
        widgets << submenu->menu();
    // The bar, the toolbar and six drop-downs; the count guards against a menu that was added or
    // lost without notice.
    ASSERT_EQ(widgets.size(), 8);
    test::expect_common_look(widgets);
}

TEST(m_frame, no_two_items_share_a_key) {
    // Qt fires neither of two actions with one key in one window. Sort alone
    // has Ctrl+Shift+S; Save Datawindow keeps only its label.
    m_frame menu;
    QMainWindow frame;
    menu.populate_frame(frame);
    // Keys are gathered twice, from the codes in the model and from the actions Qt listens to. An
    // item can show a key as label text without owning it, so neither list alone would prove the
    // rule.
    std::map<int32_t, QStringList> by_code;
    std::map<QString, QStringList> live;  // keys that Qt acts on, by key text
    // A walk over the whole tree with a stack in place of recursion. It takes children last to
    // first, which does not matter because the results are grouped by key.
    std::vector<const menu_item*> stack{&menu};
    while (!stack.empty()) {
        const menu_item* item = stack.back();
        stack.pop_back();
        for (const menu_item* child : item->items())
            stack.push_back(child);
        // 0 stands for no key and is left out, otherwise all items without one would seem to share
        // it.
        if (item->shortcut() != 0)
            by_code[item->shortcut()] << item->name();
        // A key may sit on the item's own action or on a separate key action, which can be null.
        // If both carried it, the item's name would be listed twice and the check below would
        // fail.
        for (const QAction* action : {item->action(), item->key_action()}) {
            if (action != nullptr && !action->shortcut().isEmpty())
                live[action->shortcut().toString()] << item->name();
        }
    }
    for (const auto& [code, names] : by_code)
        EXPECT_EQ(names.size(), 1) << code << ": " << names.join(u' ').toStdString();
    for (const auto& [key, names] : live)
        EXPECT_EQ(names.size(), 1) << key.toStdString() << ": " << names.join(u' ').toStdString();
    // 6 + 9 + 3 + 3 + 1 = 22 different codes. As each code has just one item, this is also the
    // number of items with a key.
    EXPECT_EQ(by_code.size(),
              22u);  // File 6, Edit 9, Data 3, Tools 3 (not Save Datawindow), Help 1
    EXPECT_EQ(menu.item("m_sort")->shortcut(), 1363);
    EXPECT_EQ(menu.item("m_updatedatawindow")->shortcut(), 0);
    // Qt draws the text after the tab in the shortcut column but does not register it as a key, so
    // the label can stay while the shortcut is 0.
    EXPECT_EQ(menu.item("m_updatedatawindow")->text(), "&Save Datawindow\tCtrl+Shift+S");
}

TEST(m_frame, keys_reach_enabled_items_shown_or_hidden_and_not_disabled_ones) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    frame.show();
    frame.activateWindow();
    // Qt delivers shortcuts only in the active window; without this wait the rows that expect 0
    // clicks would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    m_frame& menu = *frame.menu_id();
    struct Case {
        const char* item;
        bool enable;  // written before the key; false: left as created
        QKeyCombination key;
        int clicks;
    };
    // The rows build on each other. Sort is still enabled in the second row, where the same key
    // must not click m_updatedatawindow even though that item is enabled too.
    const Case cases[] = {
        // Sort's key, also while the hidden Save Datawindow is enabled.
        {"m_sort", true, Qt::CTRL | Qt::SHIFT | Qt::Key_S, 1},
        {"m_updatedatawindow", true, Qt::CTRL | Qt::SHIFT | Qt::Key_S, 0},
        // Preview Datawindow is hidden in the menu: its key acts while enabled.
        {"m_preview", true, Qt::CTRL | Qt::SHIFT | Qt::Key_P, 1},
        {"m_preview", false, Qt::CTRL | Qt::SHIFT | Qt::Key_P, 0},
        {"m_helpindex", false, Qt::Key_F1, 0},
        {"m_launchpb", false, Qt::CTRL | Qt::SHIFT | Qt::Key_L, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        menu_item* item = menu.item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // Written in every row, so the second m_preview row switches off what the first one
        // switched on and its key must then do nothing.
        item->set_enabled(c.enable);
        // Created anew for each row, so the count starts at zero and covers a single key press on
        // this one item.
        QSignalSpy clicks(item, &menu_item::clicked);
        // The key goes to the frame and not to the item, so it has to find its way through Qt's
        // shortcut handling as a real key press would.
        QTest::keyClick(&frame, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(clicks.count(), c.clicks);
    }
}

}  // namespace tarnvik
