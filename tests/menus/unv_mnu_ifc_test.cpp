#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_environment.h"
#include "menus/m_frame.h"
#include "menus/unv_mnu_ifc.h"
#include "menus/unv_mnu_srv.h"
#include "support/make_active.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

// The subscribed items of the frame menu that show, and the events of all
// seven. (A hidden item's action answers disabled whatever it was set to, so
// Preview Datawindow and Save Datawindow cannot be read back.)
const QStringList subscribed_items = {"m_find", "m_findnext", "m_replace", "m_refresh",
                                      "m_launchpb"};
const QStringList all_subscribed_events = {"ue_finddlg",  "ue_findnextdlg", "ue_replacedlg",
                                           "ue_reload",   "ue_dwpreview",   "ue_update_dw",
                                           "ue_launch_pb"};
const QStringList editor_events = {"ue_finddlg", "ue_findnextdlg", "ue_replacedlg"};

// The enabled ones among them, in menu order, separated by blanks.
std::string enabled_subscribed(const w_lib_frame& frame) {
    QStringList names;
    for (const QString& name : subscribed_items) {
        if (frame.menu_id()->item(name)->enabled())
            names << name;
    }
    return names.join(u' ').toStdString();
}

using test::settle;

// Runs `what` when it goes.
struct on_destruction {
    std::function<void()> what;
    on_destruction() = default;
    on_destruction(const on_destruction&) = delete;
    on_destruction& operator=(const on_destruction&) = delete;
    ~on_destruction() {
        if (what)
            what();
    }
};

// A sheet that takes part in the menu routing as the program's sheets do: it
// declares its events when it opens and raises its link's activation each
// time its sheet becomes the active one.
class linked_sheet : public QWidget {
public:
    linked_sheet(w_lib_frame& frame, const QStringList& events) {
        inv_mnu_ifc.uf_subscribe_event(events);
        connect(frame.mdi_1(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub != nullptr && sub->widget() == this)
                inv_mnu_ifc.ue_activate();
        });
    }
    // Members go in reverse order: this one right after the link, so it sees
    // what the link's last refresh left.
    on_destruction after_link;
    unv_mnu_ifc inv_mnu_ifc;
};

}  // namespace

TEST(unv_mnu_ifc, activation_enables_exactly_the_declared_subscribed_items) {
    test::app_environment env;
    const w_lib_frame& frame = env.open_frame();
    struct Case {
        const char* name;
        std::vector<QStringList> declarations;  // in the order the window makes them
        std::string enabled;
    };
    const Case cases[] = {
        // The block dump popup activates without declaring anything.
        {"nothing declared", {}, ""},
        {"an empty list", {{}}, ""},
        {"the editor's list", {editor_events}, "m_find m_findnext m_replace"},
        {"the library view's list", {{"ue_reload"}}, "m_refresh"},
        // Only the later list counts: nothing is merged.
        {"declared twice", {editor_events, {"ue_reload"}}, "m_refresh"},
        // Names no item subscribes, and repeats, change nothing.
        {"unknown and repeated names",
         {{"ue_reload", "ue_saveas", "ue_reload", "ue_nothing", ""}},
         "m_refresh"},
        // The table holds the names in lower case and compares exactly.
        {"capitals", {{"UE_FINDDLG", "Ue_Reload", "ue_replaceDlg"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every subscribed item on first, so that the activation must write each.
        gnv_mnu_srv()->uf_change_by_subscription(all_subscribed_events);
        ASSERT_EQ(enabled_subscribed(frame), subscribed_items.join(u' ').toStdString());
        unv_mnu_ifc link;
        for (const QStringList& events : c.declarations)
            link.uf_subscribe_event(events);
        EXPECT_EQ(link.is_event, c.declarations.empty() ? QStringList{} : c.declarations.back());
        link.ue_activate();
        EXPECT_EQ(enabled_subscribed(frame), c.enabled);
    }
}

TEST(unv_mnu_ifc, the_declared_list_is_kept_as_given) {
    test::app_environment env;
    unv_mnu_ifc link;
    EXPECT_TRUE(link.is_event.isEmpty());
    const QStringList events = {"ue_reload", "UE_RELOAD", "ue_reload"};
    link.uf_subscribe_event(events);
    EXPECT_EQ(link.is_event, events);
}

TEST(unv_mnu_ifc, switching_between_editor_and_library_sheets_flips_find_and_reload) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    auto* editor = new linked_sheet(frame, editor_events);
    auto* library = new linked_sheet(frame, {"ue_reload"});
    ASSERT_EQ(frame.open_sheet(editor), 1);
    ASSERT_EQ(frame.open_sheet(library), 1);
    settle();
    const std::string find_items = "m_find m_findnext m_replace";
    EXPECT_EQ(enabled_subscribed(frame), "m_refresh");  // the library opened last
    QMdiSubWindow* editor_sub = frame.mdi_1()->subWindowList().at(0);
    QMdiSubWindow* library_sub = frame.mdi_1()->subWindowList().at(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame.mdi_1()->setActiveSubWindow(editor_sub);
        settle();
        EXPECT_EQ(enabled_subscribed(frame), find_items);
        frame.mdi_1()->setActiveSubWindow(library_sub);
        settle();
        EXPECT_EQ(enabled_subscribed(frame), "m_refresh");
    }
    // A window that serves nothing switches all of them off.
    auto* hexview = new linked_sheet(frame, {});
    ASSERT_EQ(frame.open_sheet(hexview), 1);
    settle();
    EXPECT_EQ(enabled_subscribed(frame), "");

    // Closing the sheets through File/Close, the editor last, leaves every
    // subscribed item off.
    menu_item* close = frame.menu_id()->item("m_close");
    for (int i = 0; i < 3; ++i) {
        frame.mdi_1()->setActiveSubWindow(frame.mdi_1()->subWindowList().last());
        settle();
        if (i == 2) {
            EXPECT_EQ(enabled_subscribed(frame), find_items);  // the editor is left
        }
        close->action()->trigger();
        settle();
    }
    EXPECT_EQ(frame.wf_getsheetcount(), 0);
    EXPECT_EQ(enabled_subscribed(frame), "");
}

TEST(unv_mnu_ifc, focus_edit_and_destruction_refresh_the_edit_and_list_items) {
    test::app_environment env;
    const w_lib_frame& frame = env.open_frame();
    // With no control holding the focus, no Edit verb or list command applies.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    const char* items[] = {"m_copy", "m_paste", "m_sort", "m_filter", "m_saveas"};
    const auto switch_on = [&] {
        for (const char* name : items)
            frame.menu_id()->item(QString::fromUtf8(name))->set_enabled(true);
    };
    const auto any_on = [&] {
        bool on = false;
        for (const char* name : items)
            on = on || frame.menu_id()->item(QString::fromUtf8(name))->enabled();
        return on;
    };
    struct Case {
        const char* name;
        void (*raise)(std::unique_ptr<unv_mnu_ifc>&);
    };
    const Case cases[] = {
        {"focus", [](std::unique_ptr<unv_mnu_ifc>& link) { link->ue_control_getfocus(); }},
        {"edit", [](std::unique_ptr<unv_mnu_ifc>& link) { link->ue_control_edit(); }},
        {"destroyed", [](std::unique_ptr<unv_mnu_ifc>& link) { link.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto link = std::make_unique<unv_mnu_ifc>();
        switch_on();
        ASSERT_TRUE(any_on());
        c.raise(link);
        EXPECT_FALSE(any_on());
    }
    // Activation leaves the Edit and list items alone.
    switch_on();
    unv_mnu_ifc link;
    link.ue_activate();
    EXPECT_TRUE(frame.menu_id()->item("m_sort")->enabled());
}

TEST(unv_mnu_ifc, sheets_still_open_when_the_frame_goes_end_quietly) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    auto* first = new linked_sheet(frame, editor_events);
    auto* second = new linked_sheet(frame, {"ue_reload"});
    ASSERT_EQ(frame.open_sheet(first), 1);
    ASSERT_EQ(frame.open_sheet(second), 1);
    settle();
    // No control has the focus, so a refresh switches Sort off; each link
    // finds it on.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    settle();
    const QPointer<m_frame> menu = frame.menu_id();
    const auto sort_on = [menu] {
        if (menu)
            menu->item("m_sort")->set_enabled(true);
    };
    sort_on();
    // What each link's last refresh left behind it as its sheet went.
    std::vector<std::string> left;
    for (linked_sheet* sheet : {first, second}) {
        sheet->after_link.what = [&left, menu, sort_on] {
            left.push_back(!menu                             ? "no menu"
                           : menu->item("m_sort")->enabled() ? "not refreshed"
                                                             : "refreshed");
            sort_on();
        };
    }
    const QPointer<QWidget> sheets[] = {first, second};

    // The sheets, and with them the links, go with the frame, while its menu
    // is still there: each link refreshes it once more.
    env.app().gw_frame.reset();
    EXPECT_TRUE(sheets[0].isNull());
    EXPECT_TRUE(sheets[1].isNull());
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(left, (std::vector<std::string>{"refreshed", "refreshed"}));

    // After the frame no refresh reaches a menu: the service holds none of
    // its items, and a focus change, a clipboard change and a refresh asked
    // of the service or of a link find nothing to refresh (under the
    // sanitizer a refresh of the gone menu fails here).
    ASSERT_NE(gnv_mnu_srv(), nullptr);
    for (const auto& row : gnv_mnu_srv()->subscriptions())
        EXPECT_TRUE(row.mn_item.isNull());
    QLineEdit field;
    field.show();
    ASSERT_TRUE(test::make_active(field));
    field.setFocus();
    settle();
    QGuiApplication::clipboard()->setText(QStringLiteral("after the frame"));
    settle();
    gnv_mnu_srv()->ue_control_getfocus();
    unv_mnu_ifc late;
    late.ue_control_getfocus();
    late.ue_control_edit();
}

TEST(unv_mnu_ifc, a_link_that_outlives_the_service_does_nothing) {
    auto env = std::make_unique<test::app_environment>();
    w_lib_frame& frame = env->open_frame();
    auto link = std::make_unique<unv_mnu_ifc>();
    link->uf_subscribe_event({"ue_reload"});
    frame.menu_id()->item("m_sort")->set_enabled(true);
    env->app().gnv_mnu_srv.reset();
    ASSERT_EQ(gnv_mnu_srv(), nullptr);
    // Nothing reaches the menu any more, and nothing fails.
    link->ue_activate();
    link->ue_control_getfocus();
    link->ue_control_edit();
    EXPECT_FALSE(frame.menu_id()->item("m_refresh")->enabled());
    EXPECT_TRUE(frame.menu_id()->item("m_sort")->enabled());
    link.reset();
    EXPECT_TRUE(frame.menu_id()->item("m_sort")->enabled());

    // Also once the whole application is gone.
    auto late = std::make_unique<unv_mnu_ifc>();
    env.reset();
    late.reset();
}

}  // namespace tarnvik
