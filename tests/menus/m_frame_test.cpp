#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <functional>

#include "../app/app_environment.h"
#include "app/w_lib_about.h"
#include "app/w_lib_app_preferences.h"
#include "menus/m_frame.h"
#include "menus/unv_mnu_srv.h"

namespace tarnvik {

TEST(m_frame, bar_menus_and_toolbar_in_menu_order) {
    m_frame menu;
    QStringList titles;
    for (const menu_item* sub : menu.items())
        titles << sub->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Data", "&Tools", "&Window", "&Help"}));
    EXPECT_EQ(menu.m_file->items().size(), 10);
    EXPECT_EQ(menu.m_edit->items().size(), 12);
    EXPECT_EQ(menu.m_data->items().size(), 6);
    EXPECT_EQ(menu.m_tools->items().size(), 8);
    EXPECT_EQ(menu.m_window->items().size(), 6);
    EXPECT_EQ(menu.m_help->items().size(), 4);
    EXPECT_EQ(menu.item("m_open")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(menu.item("m_exit")->action()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_TRUE(menu.item("m_showtoolbar")->checked());
    EXPECT_FALSE(menu.item("m_preview")->visible());

    QToolBar toolbar;
    menu.populate(toolbar);
    QStringList buttons;
    for (const QAction* action : toolbar.actions()) {
        if (!action->isSeparator())
            buttons << action->iconText();
    }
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
        const QMenu* dropdown = nullptr;
        for (const QAction* action : bar.actions())
            if (action->text() == c.title)
                dropdown = action->menu();
        ASSERT_NE(dropdown, nullptr);
        const QList<QAction*> actions = dropdown->actions();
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
    unv_mnu_srv& service = *gnv_mnu_srv();
    EXPECT_EQ(frame.menu_id()->inv_mnu_service, &service);
    const auto table = [&] {
        QStringList rows;
        for (const auto& row : service.subscriptions())
            rows << row.mn_item->name() + " " + row.s_event;
        return rows;
    };
    const QStringList expected = {
        "m_find ue_finddlg",       "m_findnext ue_findnextdlg", "m_replace ue_replacedlg",
        "m_refresh ue_reload",     "m_preview ue_dwpreview",    "m_updatedatawindow ue_update_dw",
        "m_launchpb ue_launch_pb",
    };
    EXPECT_EQ(table(), expected);
    EXPECT_FALSE(frame.menu_id()->item("m_launchpb")->enabled());  // disabled by the walk
    EXPECT_EQ(service.uf_set_frame(&frame), 1);
    EXPECT_EQ(table(), expected);  // a second binding adds nothing

    service.uf_change_by_subscription(
        {"ue_finddlg", "ue_findnextdlg", "ue_replacedlg", "UE_RELOAD"});
    m_frame& menu = *frame.menu_id();
    EXPECT_TRUE(menu.item("m_find")->enabled());
    EXPECT_TRUE(menu.item("m_replace")->enabled());
    EXPECT_FALSE(menu.item("m_refresh")->enabled());  // exact comparison
    service.uf_change_by_subscription({"ue_reload"});
    EXPECT_FALSE(menu.item("m_find")->enabled());
    EXPECT_TRUE(menu.item("m_refresh")->enabled());
    service.uf_change_by_subscription({});
    for (const auto& row : service.subscriptions())
        EXPECT_FALSE(row.mn_item->enabled()) << row.mn_item->name().toStdString();
}

TEST(unv_mnu_srv, tags_name_events_in_any_case_and_subscribe_with_any_value) {
    test::app_environment env;
    m_frame menu;
    menu.item("m_new")->set_tag(";x EVENT:Ue_New ;Subscribe:0");
    menu.item("m_print")->set_tag("subscribe:1");
    unv_mnu_srv& service = *gnv_mnu_srv();
    service.uf_init_subscriptions(&menu);
    QStringList rows;
    for (const auto& row : service.subscriptions())
        rows << row.mn_item->name() + "=" + row.s_event;
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"m_new=ue_new ", "m_print="}));
}

TEST(m_frame, tools_and_help_open_their_windows) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    QStringList seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen << dialog->windowTitle();
            dialog->reject();
        }
    });
    closer.start(20);
    frame.menu_id()->item("m_preferences")->action()->trigger();
    frame.menu_id()->item("m_aboutlorvane")->action()->trigger();
    EXPECT_EQ(seen, (QStringList{"General Options", "About Tarnvik"}));
}

TEST(w_lib_about, shows_the_product_line_and_closes_with_ok_enter_or_escape) {
    struct Case {
        const char* name;
        std::function<void(w_lib_about&)> close;
    };
    const Case cases[] = {
        {"OK", [](w_lib_about& about) { about.cb_ok->click(); }},
        {"Enter", [](w_lib_about& about) { QTest::keyClick(about.cb_ok, Qt::Key_Return); }},
        {"Escape", [](w_lib_about& about) { QTest::keyClick(&about, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w_lib_about about;
        about.show();
        EXPECT_EQ(about.windowTitle(), "About Tarnvik");
        EXPECT_TRUE(about.st_1->text().startsWith("Tarnvik - "));
        EXPECT_TRUE(about.st_1->text().endsWith(" 1.1.8a"));
        EXPECT_EQ(about.cb_ok->text(), "OK");
        c.close(about);
        EXPECT_FALSE(about.isVisible());
    }
}

}  // namespace tarnvik
