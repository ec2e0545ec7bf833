#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <memory>
#include <vector>

#include "print/print_test_report.h"
#include "print/w_printpreview_zoom.h"
#include "runtime/units.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

QStringList entries(const QComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

const QStringList initial_entries{"50", "75", "90", "100", "125", "150", "200"};

// A zoom dialog over a window standing in for the preview, shown and active,
// bound to `requestor` at `zoom` % as the preview binds it.
struct zoom_dialog {
    explicit zoom_dialog(QObject* requestor, int32_t zoom = 100) {
        window.resize(800, 600);
        EXPECT_TRUE(test::show_active(window));
        dialog = new w_printpreview_zoom(&window);
        if (requestor != nullptr) {
            dialog->wf_set_requestor(requestor);
            dialog->ue_set_zoom(zoom);
        }
        EXPECT_TRUE(test::show_active(*dialog));
    }

    void type(const QString& text, Qt::Key confirm = Qt::Key_Return) {
        QLineEdit* field = dialog->ddlb_zoom->lineEdit();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        if (confirm != Qt::Key_unknown)
            QTest::keyClick(field, confirm);
        test::settle();
    }

    QMainWindow window;
    QPointer<w_printpreview_zoom> dialog;
};

}  // namespace

TEST(w_printpreview_zoom, opens_as_a_small_tool_window_with_the_factor_list) {
    zoom_dialog z(nullptr);
    w_printpreview_zoom& d = *z.dialog;
    EXPECT_EQ(d.windowTitle(), "Zoom");
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(d.isModal());
    // At its stored place from the window it belongs to.
    EXPECT_EQ(d.frameGeometry().topLeft() - d.parentWidget()->geometry().topLeft(),
              units_to_pixels(QPoint(1056, 484)));
    EXPECT_EQ(d.st_2->text(), "Factor:");
    EXPECT_EQ(d.st_1->text(), "%");
    EXPECT_TRUE(d.ddlb_zoom->isEditable());
    EXPECT_EQ(entries(*d.ddlb_zoom), initial_entries);
    EXPECT_EQ(d.ddlb_zoom->currentText(), "");  // not bound: no factor shown
    EXPECT_NEAR(d.windowOpacity(), 0.9, 0.01);
}

TEST(w_printpreview_zoom, a_screen_reader_tells_the_box_by_its_label_and_its_factor_as_value) {
    // Not by its factor alone: the label's words are its name.
    test::recording_requestor report;
    zoom_dialog z(&report, 100);
    QComboBox* box = z.dialog->ddlb_zoom;
    ASSERT_TRUE(test::has_focus_in(box));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::ComboBox);
    EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Factor");
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "100");
    // A factor picked or typed is the value; the name stays.
    QTest::keyClick(box, Qt::Key_Down);
    test::settle();
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "125");
    z.type(QStringLiteral("8"), Qt::Key_unknown);
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "8");
    EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Factor");
    // The list opens by its action as by a click, and the field is a child.
    ASSERT_NE(told->actionInterface(), nullptr);
    told->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(box->view()->isVisible());
    told->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(box->view()->isVisible());
    bool field_found = false;
    for (int i = 0; i < told->childCount(); ++i)
        field_found |= told->child(i)->object() == box->lineEdit();
    EXPECT_TRUE(field_found);
}

TEST(w_printpreview_zoom, the_current_factor_joins_the_list_in_numeric_order) {
    struct Case {
        int32_t zoom;
        QStringList list;
    };
    const Case cases[] = {
        {100, initial_entries},                                        // already there
        {110, {"50", "75", "90", "100", "110", "125", "150", "200"}},  // between 100 and 125
        {300, {"50", "75", "90", "100", "125", "150", "200", "300"}},  // after the last
        {30, {"30", "50", "75", "90", "100", "125", "150", "200"}},    // before the first
        {95, {"50", "75", "90", "95", "100", "125", "150", "200"}},    // numbers, not texts
    };
    test::recording_requestor report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        zoom_dialog z(&report, c.zoom);
        EXPECT_EQ(entries(*z.dialog->ddlb_zoom), c.list);
        EXPECT_EQ(z.dialog->ddlb_zoom->currentText(), QString::number(c.zoom));
        // Showing the factor sends nothing.
        test::settle();
        EXPECT_TRUE(report.zooms.empty());
    }
}

TEST(w_printpreview_zoom, a_picked_factor_goes_to_the_requestor_by_keyboard_and_mouse) {
    test::recording_requestor report;
    zoom_dialog z(&report, 100);
    QComboBox* list = z.dialog->ddlb_zoom;

    QTest::keyClick(list, Qt::Key_Down);  // the entry after 100
    test::settle();
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{125}));

    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect entry = view->visualRect(list->model()->index(1, 0));  // "75"
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    test::settle();
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{125, 75}));
    EXPECT_EQ(list->currentText(), "75");
    EXPECT_EQ(entries(*list), initial_entries);
    EXPECT_TRUE(z.dialog->isVisible());  // the dialog stays open
}

TEST(w_printpreview_zoom, a_typed_factor_joins_the_list_and_goes_to_the_requestor) {
    test::recording_requestor report;
    zoom_dialog z(&report, 100);
    QComboBox* list = z.dialog->ddlb_zoom;

    z.type("110");
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{110}));
    EXPECT_EQ(entries(*list), (QStringList{"50", "75", "90", "100", "110", "125", "150", "200"}));
    EXPECT_EQ(list->currentText(), "110");

    // Again: nothing more joins the list; the requestor is told once more.
    z.type("110");
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{110, 110}));
    EXPECT_EQ(list->count(), 8);

    // An entry typed out is sent once, not once as a pick and once as typed.
    z.type("150");
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{110, 110, 150}));

    // Leaving the field takes what was typed, as Enter does: here for the
    // preview window.
    z.type("250", Qt::Key_unknown);
    EXPECT_EQ(report.zooms.size(), 3u);
    ASSERT_TRUE(test::show_active(z.window));
    test::settle();
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{110, 110, 150, 250}));
    EXPECT_EQ(list->itemText(list->count() - 1), "250");
    // The ends of the range are taken.
    ASSERT_TRUE(test::show_active(*z.dialog));
    z.type("10");
    z.type("400");
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{110, 110, 150, 250, 10, 400}));
}

// A screen reader or a voice tool sets the field's text through its
// accessible interface, with no key: Enter takes it as a typed factor, one
// the list holds as well as a new one.
TEST(w_printpreview_zoom, a_factor_set_through_the_accessible_interface_goes_to_the_requestor) {
    test::recording_requestor report;
    zoom_dialog z(&report, 100);
    QLineEdit* field = z.dialog->ddlb_zoom->lineEdit();
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(told, nullptr);
    std::vector<int32_t> expected;
    for (const char* text : {"110", "150"}) {
        SCOPED_TRACE(text);
        field->setFocus();
        told->setText(QAccessible::Value, QString::fromLatin1(text));
        EXPECT_EQ(field->text().toStdString(), text);
        QTest::keyClick(field, Qt::Key_Return);
        test::settle();
        expected.push_back(QString::fromLatin1(text).toInt());
        EXPECT_EQ(report.zooms, expected);
    }
}

TEST(w_printpreview_zoom,
     anything_but_10_to_400_percent_is_refused_and_the_field_shows_the_factor_again) {
    test::recording_requestor report;
    zoom_dialog z(&report, 125);
    QComboBox* list = z.dialog->ddlb_zoom;
    for (const char* typed : {"abc", "9", "0", "-50", "401", "1000", "12.5", "99999999999"}) {
        SCOPED_TRACE(typed);
        z.type(QString::fromLatin1(typed));
        EXPECT_EQ(list->currentText(), "125");
        EXPECT_EQ(entries(*list), initial_entries);
    }
    EXPECT_TRUE(report.zooms.empty());

    // After a factor was taken, that one is shown again.
    z.type("175");
    z.type("5000");
    EXPECT_EQ(list->currentText(), "175");
    EXPECT_EQ(report.zooms, (std::vector<int32_t>{175}));
}

TEST(w_printpreview_zoom, without_a_requestor_or_after_it_is_gone_nothing_is_sent) {
    zoom_dialog unbound(nullptr);
    QTest::keyClick(unbound.dialog->ddlb_zoom, Qt::Key_Down);
    unbound.type("110");
    test::settle();
    EXPECT_TRUE(unbound.dialog->isVisible());

    auto report = std::make_unique<test::recording_requestor>();
    zoom_dialog bound(report.get(), 100);
    bound.dialog->wf_set_requestor(nullptr);  // a null requestor changes nothing
    report.reset();
    bound.type("110");
    QTest::keyClick(bound.dialog->ddlb_zoom, Qt::Key_Down);
    test::settle();
    EXPECT_TRUE(bound.dialog->isVisible());
}

TEST(w_printpreview_zoom, closing_the_dialog_ends_it) {
    test::recording_requestor report;
    zoom_dialog z(&report, 100);
    z.dialog->close();
    test::settle();
    EXPECT_TRUE(z.dialog.isNull());
}

}  // namespace tarnvik
