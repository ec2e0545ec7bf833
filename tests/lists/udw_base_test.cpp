/*
 * Checks how a list creates, finds and calls its attached services, and the list's own behaviour
 * around them: its first size and frame, the search for its window and the right button. Services
 * are created by class name and called from the newest to the oldest, and a click stops at the
 * first one that answers exactly 1. Recording services make this visible by writing "id:event"
 * into a shared log. That log is reached through a static pointer, so a test sets up a
 * recording_scope before it creates the list. Most events are raised by calling the handler
 * directly; the tests that need real mouse input show a sheet first.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "lists/list_fixtures.h"
#include "lists/udw_base.h"
#include "lists/unv_dw_base_srv.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/events.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

// Turns a QString into a std::string, which the test messages can print.
std::string s(const QString& q) {
    return q.toStdString();
}

// Collects the events of the recording services created while it lives.
struct recording_scope {
    // Tests declare the scope before their list, so the log still exists while the list and its
    // services are destroyed.
    event_log log;
    recording_scope() {
        register_recording_srv();
        recording_srv::log = &log;
        // Restarts the numbering, so the first service created in the scope is 1 and ids in the
        // log give the order of creation.
        recording_srv::next_id = 1;
    }
    // The pointer is static and would otherwise refer to a log that no longer exists when the next
    // test runs.
    ~recording_scope() { recording_srv::log = nullptr; }
};

}  // namespace

TEST(udw_base, creates_services_by_class_name_and_binds_them) {
    recording_scope scope;
    struct Case {
        QString name;
        bool created;
        QString class_name;
    };
    const Case cases[] = {
        {QStringLiteral("unv_dw_base_srv"), true, QStringLiteral("unv_dw_base_srv")},
        {QStringLiteral("recording_srv"), true, QStringLiteral("recording_srv")},
        // Class names are the run time's: any letter case creates the class.
        {QStringLiteral("UNV_DW_BASE_SRV"), true, QStringLiteral("unv_dw_base_srv")},
        {QStringLiteral("no_such_srv"), false, {}},
        {QString(), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.name));
        // A new list for each case, so that exactly one service, or none after a failure, can be
        // expected.
        udw_base list;
        unv_dw_base_srv* service = list.of_createservice(c.name);
        if (!c.created) {
            EXPECT_EQ(service, nullptr);
            EXPECT_TRUE(list.services().empty());  // nothing is attached on failure
            continue;
        }
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->class_name(), c.class_name);
        ASSERT_EQ(list.services().size(), 1u);
        // The list owns its services through smart pointers; the pointer returned by
        // of_createservice is only borrowed and ends with the list.
        EXPECT_EQ(list.services().front().get(), service);
        // Bound at once: the service sees the list's objects.
        fill_grid(list, 0);
        // The definition is loaded after the service was created, and with no rows. The service
        // still counts the three detail columns, so it looks at the list when asked and not at a
        // copy taken when it was bound.
        QStringList names;
        EXPECT_EQ(service->of_get_objects(names, QStringLiteral("column"), QStringLiteral("detail"),
                                          false),
                  3);
    }
}

TEST(udw_base, every_creation_attaches_a_new_service) {
    recording_scope scope;
    udw_base list;
    auto* first = list.of_createservice(QStringLiteral("recording_srv"));
    auto* second = list.of_createservice(QStringLiteral("recording_srv"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Creation never hands back an existing service of the same class; a caller that wants to
    // reuse one has to ask of_getservice first.
    EXPECT_NE(first, second);
    EXPECT_EQ(list.services().size(), 2u);
    EXPECT_EQ(static_cast<recording_srv*>(second)->requestor(), &list);
}

TEST(udw_base, finds_the_first_service_of_a_class_by_its_exact_name) {
    recording_scope scope;
    udw_base empty;
    EXPECT_EQ(empty.of_getservice(QStringLiteral("recording_srv")), nullptr);

    udw_base list;
    // Created first, so it is the one a search by class must return, although events reach the
    // newest service first.
    auto* older = list.of_createservice(QStringLiteral("recording_srv"));
    auto* base = list.of_createservice(QStringLiteral("unv_dw_base_srv"));
    list.of_createservice(QStringLiteral("recording_srv"));
    struct Case {
        QString name;
        unv_dw_base_srv* found;
    };
    const Case cases[] = {
        {QStringLiteral("recording_srv"), older},  // two of a class: the older one
        {QStringLiteral("unv_dw_base_srv"), base},
        {QStringLiteral("RECORDING_SRV"), nullptr},  // another letter case finds nothing
        {QStringLiteral("unv_dw_grid_srv"), nullptr},
        {QStringLiteral(""), nullptr},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.name));
        EXPECT_EQ(list.of_getservice(c.name), c.found);
    }
}

TEST(udw_base, forwards_events_to_every_service_newest_first) {
    recording_scope scope;
    udw_base list;
    fill_grid(list, 2);
    // The scope set the numbering to 1, so these are services 1, 2 and 3, and a newest-first call
    // order reads 3, 2, 1 in the log.
    for (int i = 0; i < 3; ++i)
        list.of_createservice(QStringLiteral("recording_srv"));
    const dwobject dwo(&list.store(), QStringLiteral("blockid"));

    struct Case {
        QString event;
        std::function<void()> fire;
    };
    const Case cases[] = {
        {QStringLiteral("itemfocuschanged"), [&] { list.itemfocuschanged(1, dwo); }},
        {QStringLiteral("rowfocuschanged"), [&] { list.rowfocuschanged(1); }},
        {QStringLiteral("rowfocuschanging"), [&] { list.rowfocuschanging(1, 2); }},
        {QStringLiteral("timer"), [&] { list.timer(); }},
        {QStringLiteral("clicked"), [&] { list.clicked(1, 1, 1, dwo); }},
        {QStringLiteral("rbuttonup"), [&] { list.rbuttonup(1, 1, 1, dwo); }},
        {QStringLiteral("buttonclicked"), [&] { list.buttonclicked(1, 0, dwo); }},
        {QStringLiteral("dwnmousemove"), [&] { list.dwnmousemove(1, 1, 1, dwo); }},
        {QStringLiteral("mousemove"), [&] { list.mousemove(0, 1, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.event));
        // The list lives through all cases, so without this the calls of earlier events would pile
        // up in the log.
        scope.log.calls.clear();
        c.fire();
        EXPECT_EQ(scope.log.calls,
                  QStringList({QStringLiteral("3:") + c.event, QStringLiteral("2:") + c.event,
                               QStringLiteral("1:") + c.event}));
    }

    // The left button's own events stay with the list.
    scope.log.calls.clear();
    list.lbuttondown(1, 1, 1);
    list.lbuttonup(1, 1, 1, dwo);
    // The two right-button events differ: the press stays with the list, while the release,
    // rbuttonup, is in the table of forwarded events above.
    list.rbuttondown(1, 1, 1, dwo);
    EXPECT_TRUE(scope.log.calls.isEmpty()) << s(scope.log.calls.join(u' '));
}

TEST(udw_base, a_service_that_answers_one_claims_the_click) {
    recording_scope scope;
    struct Case {
        int claiming;  // the service that answers, 0 for none
        int32_t answer;
        QStringList calls;
        int32_t result;
    };
    // In the case {2, 1}, service 3 hears the click and lets it pass, service 2 answers 1 and ends
    // the round, and service 1 hears nothing. An answer of 2 or -1 is dropped: all three are
    // called and the list returns 0.
    const Case cases[] = {
        {0, 0, {"3:clicked", "2:clicked", "1:clicked"}, 0},
        {2, 1, {"3:clicked", "2:clicked"}, 1},
        {3, 1, {"3:clicked"}, 1},
        {1, 1, {"3:clicked", "2:clicked", "1:clicked"}, 1},
        // Only exactly 1 claims the click.
        {2, 2, {"3:clicked", "2:clicked", "1:clicked"}, 0},
        {2, -1, {"3:clicked", "2:clicked", "1:clicked"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claiming);
        // The scope resets the numbering only once, but each case makes three new services that
        // must again be 1 to 3.
        recording_srv::next_id = 1;
        udw_base list;
        fill_grid(list, 1);
        for (int i = 1; i <= 3; ++i) {
            auto* srv = static_cast<recording_srv*>(list.of_createservice("recording_srv"));
            // With the numbering restarted, the loop counter equals the id the service writes to
            // the log.
            if (i == c.claiming)
                srv->clicked_answer = c.answer;
        }
        scope.log.calls.clear();
        EXPECT_EQ(list.clicked(1, 1, 1, dwobject(&list.store(), "blockid")), c.result);
        EXPECT_EQ(scope.log.calls, c.calls);
    }
}

TEST(udw_base, a_list_without_services_forwards_nothing) {
    udw_base list;
    fill_grid(list, 1);
    const dwobject dwo(&list.store(), QStringLiteral("blockid"));
    // The same 0 that a list returns when it has services and none claims the click.
    EXPECT_EQ(list.clicked(1, 1, 1, dwo), 0);
    EXPECT_EQ(list.timer(), 0);
    EXPECT_EQ(list.of_getservice(QStringLiteral("unv_dw_base_srv")), nullptr);
}

TEST(udw_base, a_click_on_the_shown_list_reaches_the_services) {
    recording_scope scope;
    w_s_library_dump sheet;
    auto* list = new udw_base(&sheet);
    sheet.layout()->addWidget(list);
    fill_grid(*list, 3);
    list->of_createservice(QStringLiteral("recording_srv"));
    list->of_createservice(QStringLiteral("recording_srv"));
    sheet.resize(600, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    scope.log.calls.clear();
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    const QRect cell = list->painted_rect(QStringLiteral("blockid"), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    // A real click can also raise moves and focus changes, so the log is narrowed to the click
    // entries before the order is compared.
    EXPECT_EQ(scope.log.calls.filter(QStringLiteral("clicked")),
              QStringList({QStringLiteral("2:clicked"), QStringLiteral("1:clicked")}));
    EXPECT_EQ(list->GetRow(), 2);  // nobody claimed it: the row moves as usual
}

TEST(udw_base, finds_the_window_that_holds_it) {
    udw_base loose;
    // Starts out non-null, so the check below proves that a failed search clears the caller's
    // pointer as well as returning -1.
    QWidget* window = &loose;
    EXPECT_EQ(loose.of_getparent(window), -1);
    EXPECT_EQ(window, nullptr);

    w_s_library_dump sheet;
    auto* direct = new udw_base(&sheet);
    auto* box = new QWidget(&sheet);
    // Puts two plain widgets between the list and the sheet; the search has to pass over both.
    auto* inner = new QWidget(box);
    auto* nested = new udw_base(inner);
    for (udw_base* list : {direct, nested}) {
        window = nullptr;
        EXPECT_EQ(list->of_getparent(window), 1);
        EXPECT_EQ(window, &sheet);
    }

    // A sheet inside the frame's area is the window, not its frame.
    QMdiArea area;
    auto* sheet_in_area = new w_s_library_dump;
    auto* in_area = new udw_base(sheet_in_area);
    // Adding the sheet wraps it in a QMdiSubWindow and hands it to the area, so the sheet now has
    // parents of its own that the search must not reach.
    area.addSubWindow(sheet_in_area);
    window = nullptr;
    EXPECT_EQ(in_area->of_getparent(window), 1);
    EXPECT_EQ(window, sheet_in_area);
}

TEST(udw_base, starts_with_the_run_times_size_live_scroll_and_a_lowered_border) {
    udw_base list;
    // Width and height use separate conversions because a unit differs by axis. At a scale of 1,
    // with 7/32 pixel per unit across and 1/4 down, 686 by 400 units come to about 150 by 100
    // pixels.
    EXPECT_EQ(list.width(), units_to_pixels(686, unit_conversion::x_units_to_pixels));
    EXPECT_EQ(list.height(), units_to_pixels(400, unit_conversion::y_units_to_pixels));
    EXPECT_TRUE(list.live_scroll());
    EXPECT_EQ(list.frameShadow(), QFrame::Sunken);
    EXPECT_NE(list.frameShape(), QFrame::NoFrame);
}

TEST(udw_base, right_button_makes_the_column_under_it_current_keeping_the_row) {
    w_s_library_dump sheet;
    auto* list = new udw_base(&sheet);
    sheet.layout()->addWidget(list);
    fill_grid(*list, 3);
    sheet.resize(600, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Both the row and the column differ from the cell clicked last, so the test would notice a
    // change of either one.
    list->SetRow(1);
    list->SetColumn(QStringLiteral("blockid"));

    // Over a header text: the column stays.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                      list->painted_rect(QStringLiteral("blocktype_t"), 0).center());
    EXPECT_EQ(list->GetColumnName(), QStringLiteral("blockid"));

    // Over a cell of another row and column: that column, the same row.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                      list->painted_rect(QStringLiteral("blocktype"), 3).center());
    EXPECT_EQ(list->GetColumnName(), QStringLiteral("blocktype"));
    EXPECT_EQ(list->GetRow(), 1);
}

TEST(udw_base, right_button_does_nothing_without_a_window) {
    udw_base list;
    fill_grid(list, 2);
    list.SetRow(1);
    list.SetColumn(QStringLiteral("blockid"));
    // Called directly, since the list is never shown. It names another column than the current
    // one, so an unchanged column shows that the handler left it alone.
    list.rbuttondown(1, 1, 2, dwobject(&list.store(), QStringLiteral("blocktype")));
    EXPECT_EQ(list.GetColumnName(), QStringLiteral("blockid"));
}
