#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "print/page_spin_field.h"
#include "print/print_test_report.h"
#include "print/w_printpreview_goto.h"
#include "runtime/units.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

using pages = std::vector<int32_t>;

// A go-to dialog over a window standing in for the preview, shown and active,
// set up as the preview sets it up.
struct goto_dialog {
    goto_dialog(QObject* requestor, int32_t page, int32_t count) {
        window.resize(800, 600);
        EXPECT_TRUE(test::show_active(window));
        dialog = new w_printpreview_goto(&window);
        dialog->wf_set_requestor(requestor);
        dialog->wf_set_pages(page, count);
        EXPECT_TRUE(test::show_active(*dialog));
    }

    page_spin_field& field() { return *dialog->em_page; }

    void clear_field() {
        field().selectAll();
        QTest::keyClick(&field(), Qt::Key_Delete);
    }

    QMainWindow window;
    QPointer<w_printpreview_goto> dialog;
};

}  // namespace

TEST(w_printpreview_goto, opens_with_the_page_in_view_and_sends_nothing_by_itself) {
    test::recording_requestor report;
    goto_dialog g(&report, 3, 12);
    w_printpreview_goto& d = *g.dialog;
    EXPECT_EQ(d.windowTitle(), "Go to");
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(d.isModal());
    // At its stored place from the window it belongs to.
    EXPECT_EQ(d.frameGeometry().topLeft() - d.parentWidget()->geometry().topLeft(),
              units_to_pixels(QPoint(1056, 484)));
    EXPECT_EQ(d.st_2->text(), "Page:");
    EXPECT_EQ(d.cb_1->text(), "OK");
    EXPECT_TRUE(d.cb_1->isDefault());
    EXPECT_EQ(d.em_page->text(), "3");
    EXPECT_EQ(d.em_page->spin_maximum(), 12);
    EXPECT_TRUE(test::has_focus_in(d.em_page));
    test::settle();
    EXPECT_TRUE(report.pages.empty());

    // A second set-up, after the preview moved: the field follows.
    d.wf_set_pages(7, 12);
    EXPECT_EQ(d.em_page->text(), "7");
    // A page of 0 or less leaves the field as it is.
    d.wf_set_pages(0, 5);
    EXPECT_EQ(d.em_page->text(), "7");
    EXPECT_EQ(d.em_page->spin_maximum(), 12);
    EXPECT_TRUE(report.pages.empty());
}

TEST(w_printpreview_goto, every_typed_change_goes_to_the_requestor_an_empty_field_nothing) {
    test::recording_requestor report;
    goto_dialog g(&report, 3, 12);
    g.clear_field();
    EXPECT_TRUE(report.pages.empty());  // deleting every digit moves nothing
    QTest::keyClicks(&g.field(), "12");
    EXPECT_EQ(report.pages, (pages{1, 12}));
    // Past the page count and up to eight digits: taken as typed, and the
    // report keeps itself within its pages. Anything else is not typed at all.
    g.clear_field();
    QTest::keyClicks(&g.field(), "x-99999999 9");
    EXPECT_EQ(g.field().text(), "99999999");
    EXPECT_EQ(report.pages.back(), 99999999);
    EXPECT_EQ(report.pages.size(), 10u);
}

TEST(w_printpreview_goto, ok_and_enter_send_the_number_again_and_leave_the_dialog_open) {
    test::recording_requestor report;
    goto_dialog g(&report, 5, 9);
    QTest::mouseClick(g.dialog->cb_1, Qt::LeftButton);
    EXPECT_EQ(report.pages, (pages{5}));
    QTest::keyClick(&g.field(), Qt::Key_Return);
    EXPECT_EQ(report.pages, (pages{5, 5}));
    QTest::keyClick(&g.field(), Qt::Key_Enter);
    EXPECT_EQ(report.pages, (pages{5, 5, 5}));
    test::settle();
    EXPECT_TRUE(g.dialog->isVisible());

    // With the field emptied, OK and Enter send nothing and keep it empty.
    g.clear_field();
    QTest::keyClick(&g.field(), Qt::Key_Return);
    QTest::mouseClick(g.dialog->cb_1, Qt::LeftButton);
    EXPECT_EQ(report.pages, (pages{5, 5, 5}));
    EXPECT_EQ(g.field().text(), "");
}

TEST(w_printpreview_goto, the_arrows_step_one_page_within_one_and_the_page_count) {
    test::recording_requestor report;
    goto_dialog g(&report, 2, 3);
    QTest::keyClick(&g.field(), Qt::Key_Up);
    QTest::keyClick(&g.field(), Qt::Key_Up);
    QTest::keyClick(&g.field(), Qt::Key_Up);  // at the last page: no further
    EXPECT_EQ(g.field().text(), "3");
    QTest::keyClick(&g.field(), Qt::Key_Down);
    QTest::keyClick(&g.field(), Qt::Key_Down);
    QTest::keyClick(&g.field(), Qt::Key_Down);  // at the first page: no further
    EXPECT_EQ(g.field().text(), "1");
    EXPECT_EQ(report.pages, (pages{3, 2, 1}));

    // From a typed page past the count, the arrows come back to the count.
    g.clear_field();
    QTest::keyClicks(&g.field(), "40");
    QTest::keyClick(&g.field(), Qt::Key_Down);
    EXPECT_EQ(g.field().text(), "3");
    EXPECT_EQ(report.pages.back(), 3);
}

TEST(w_printpreview_goto, a_screen_reader_tells_the_field_by_its_label_and_its_page_as_value) {
    // The field as a screen reader meets it when the dialog opens: by its
    // label's words, with the page it shows, stepped or typed, as its value.
    test::recording_requestor report;
    goto_dialog g(&report, 3, 12);
    ASSERT_TRUE(test::has_focus_in(g.dialog->em_page));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(g.dialog->em_page);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::SpinBox);
    EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Page");
    QAccessibleValueInterface* value = told->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 12);
    struct Case {
        const char* how;
        std::function<void()> act;
        int page;
    };
    const Case cases[] = {
        {"opened", [] {}, 3},
        {"Up", [&] { QTest::keyClick(&g.field(), Qt::Key_Up); }, 4},
        {"typed",
         [&] {
             g.clear_field();
             QTest::keyClicks(&g.field(), "11");
         },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.act();
        EXPECT_EQ(g.field().text(), QString::number(c.page));
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), std::to_string(c.page));
        EXPECT_EQ(value->currentValue().toInt(), c.page);
    }
}

TEST(w_printpreview_goto, without_a_requestor_nothing_is_sent_and_closing_ends_the_dialog) {
    test::recording_requestor report;
    goto_dialog g(nullptr, 3, 12);
    g.clear_field();
    QTest::keyClicks(&g.field(), "4");
    QTest::mouseClick(g.dialog->cb_1, Qt::LeftButton);
    EXPECT_EQ(g.field().text(), "4");
    EXPECT_TRUE(report.pages.empty());

    g.dialog->close();
    test::settle();
    EXPECT_TRUE(g.dialog.isNull());
}

}  // namespace tarnvik
