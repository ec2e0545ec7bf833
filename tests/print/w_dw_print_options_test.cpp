/*
 * Drives the print options dialog with real key, mouse and accessibility events and checks what it
 * shows and what it leaves in the report. Tests go through run_options, which opens the dialog on
 * a report's store, hands it to a lambda and returns 1 for OK or -1 for leaving without it. The
 * lambda has to close the dialog itself; afterwards the report is read back through Describe.
 * File, message and printer questions are answered from a scripted queue, in the order they were
 * queued, so answers go in before the step that asks.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "menus/frame_printer.h"
#include "print/print_test_report.h"
#include "print/w_dw_print_options.h"
#include "runtime/units.h"
#include "support/accessible_choice.h"
#include "support/response_runner.h"
#include "support/scripted_dialogs.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

// Opens the options dialog on `report` as the preview does, lets `act` drive
// it, and gives the dialog's result.
int32_t run_options(test::print_test_report& report,
                    const std::function<void(w_dw_print_options&)>& act,
                    bool* still_open = nullptr) {
    // The runner has to be in place before open_options, which returns only once the dialog is
    // done with; the lambda runs in between, on the live window.
    test::scoped_response_runner runner([&](response_window& dialog) {
        auto& options = *qobject_cast<w_dw_print_options*>(&dialog);
        EXPECT_TRUE(test::show_active(options));
        act(options);
    });
    const int32_t result = w_dw_print_options::open_options(report.store, nullptr);
    // Just one response window may open per run. Questions put by the dialog are scripted
    // separately and do not count here.
    EXPECT_EQ(runner.opened, 1);
    if (still_open != nullptr)
        *still_open = runner.still_open;
    return result;
}

// Replaces the text by keystrokes rather than setText, so the field reacts as it does to a user.
// The separate Delete empties the field even when the new text is empty and no key follows.
void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// The dialog's height in window units.
int height_units(const QWidget& w) {
    // Heights are compared in window units, the measure the expected 1144 and 1156 are given in,
    // and not in pixels.
    return pixels_to_units(w.height(), unit_conversion::y_pixels_to_units);
}

// The print properties OK writes, as Describe gives them.
struct print_properties {
    // Cases fill these by position: {"2", "no", "1,4,6-11", "3", ""} is odd pages, not collated, a
    // typed range, three copies and no print file. A changed order here must be followed in
    // properties_of and in every table.
    QString rangeinclude, collate, range, copies, filename;
    bool operator==(const print_properties&) const = default;
};

// Reads the five values in the order the struct declares them; all are strings, so a swap would
// compile unnoticed.
print_properties properties_of(test::print_test_report& report) {
    return {
        report.describe("datawindow.print.page.rangeinclude"),
        report.describe("datawindow.print.collate"), report.describe("datawindow.print.page.range"),
        report.describe("datawindow.print.copies"), report.describe("datawindow.print.filename")};
}

// GoogleTest finds this by argument-dependent lookup and uses it to print both sides of a failed
// comparison; without it the message would show raw bytes.
void PrintTo(const print_properties& p, std::ostream* os) {
    *os << "{" << p.rangeinclude.toStdString() << ", " << p.collate.toStdString() << ", '"
        << p.range.toStdString() << "', " << p.copies.toStdString() << ", '"
        << p.filename.toStdString() << "'}";
}

}  // namespace

TEST(w_dw_print_options, shows_its_texts_and_keeps_the_print_file_row_inside_the_window) {
    test::print_test_report report;
    run_options(report, [](w_dw_print_options& d) {
        EXPECT_EQ(d.windowTitle(), "Print Preview Options");
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.st_1->text(), "Printer:");
        // The ampersand marks the letter that works with Alt: Colla&te answers Alt+T and Pa&ges
        // Alt+G, which later tests press. Changing a text here can therefore break a key there.
        EXPECT_EQ(d.st_2->text(), "&Copies:");
        EXPECT_EQ(d.cbx_collate->text(), "Colla&te");
        EXPECT_EQ(d.gb_1->title(), "Page Range");
        EXPECT_EQ(d.rb_all->text(), "&All");
        EXPECT_EQ(d.rb_current_page->text(), "Curr&ent");
        EXPECT_EQ(d.rb_pages->text(), "Pa&ges:");
        EXPECT_EQ(d.st_3->text(),
                  "Enter page numbers and/or page ranges separated by commas. "
                  "For example: 1,4,6-11");
        EXPECT_EQ(d.st_4->text(), "P&rint:");
        EXPECT_EQ(d.cbx_print_to_file->text(), "Print to fi&le");
        EXPECT_EQ(d.cb_file->text(), "File...");
        EXPECT_EQ(d.cb_ok->text(), "OK");
        EXPECT_TRUE(d.cb_ok->isDefault());
        EXPECT_EQ(d.cb_cancel->text(), "Cancel");
        EXPECT_EQ(d.cb_printer->text(), "&Printer...");
        // The order of the list is not the order of the stored codes: Odd Pages is the second
        // entry but is stored as 2, and Even Pages the third but stored as 1. Index and code must
        // not be used for one another.
        const QStringList items{"All pages in range", "Odd Pages", "Even Pages"};
        ASSERT_EQ(d.ddlb_range->count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.ddlb_range->itemText(i), items[i]);
        EXPECT_FALSE(d.ddlb_range->isEditable());
        EXPECT_TRUE(test::has_focus_in(d.em_copies));
        EXPECT_FALSE(d.sle_printer->isEnabled());

        // Without and with a print file, the check box's row lies inside the
        // window.
        for (bool ticked : {false, true}) {
            SCOPED_TRACE(ticked);
            // Clicks only when the state differs: the first pass finds the box unticked and leaves
            // it, the second ticks it with one click.
            if (d.cbx_print_to_file->isChecked() != ticked)
                QTest::mouseClick(d.cbx_print_to_file, Qt::LeftButton);
            EXPECT_EQ(d.cb_file->isVisible(), ticked);
            EXPECT_EQ(d.st_print_file->isVisible(), ticked);
            EXPECT_TRUE(d.cbx_print_to_file->isVisible());
            // geometry() is in the parent's coordinates, which are those of the dialog's own
            // rect(), so the two can be compared directly.
            const QRect inside = d.rect();
            EXPECT_TRUE(inside.contains(d.cbx_print_to_file->geometry()));
            if (ticked) {
                EXPECT_TRUE(inside.contains(d.cb_file->geometry()));
            }
        }
        // Escape ends the dialog; the lambda must not return with it open.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

// The window has to follow the state of the box, not the way it was changed. Each way of toggling
// starts on a fresh report, ticks the box and unticks it again, so both the growing and the
// shrinking are seen.
TEST(w_dw_print_options, print_to_file_shows_its_row_alike_by_mouse_key_and_accessible_toggle) {
    using act = std::function<void(QCheckBox&)>;
    struct Case {
        const char* how;
        act toggle;
    };
    const Case cases[] = {
        {"mouse", [](QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton); }},
        {"space key",
         [](QCheckBox& box) {
             // The space key acts on the control that has the focus, and the dialog opens with the
             // focus in the copies field.
             box.setFocus();
             QTest::keyClick(&box, Qt::Key_Space);
         }},
        // What assistive tools offer for a check box: its toggle action.
        {"accessible toggle",
         [](QCheckBox& box) {
             QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&box);
             ASSERT_NE(access, nullptr);
             ASSERT_NE(access->actionInterface(), nullptr);
             // Qt carries this out as a toggle of the button, which emits toggled but not clicked.
             // A dialog listening to clicked alone would leave the row hidden here.
             access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test::print_test_report report;
        run_options(report, [&](w_dw_print_options& d) {
            for (bool ticked : {true, false}) {
                SCOPED_TRACE(ticked);
                c.toggle(*d.cbx_print_to_file);
                EXPECT_EQ(d.cbx_print_to_file->isChecked(), ticked);
                EXPECT_EQ(d.cb_file->isVisible(), ticked);
                EXPECT_EQ(d.st_print_file->isVisible(), ticked);
                // The row makes the window 12 units taller, from 1144 to 1156, and unticking gives
                // exactly that back.
                EXPECT_EQ(height_units(d), ticked ? 1156 : 1144);
            }
            QTest::keyClick(&d, Qt::Key_Escape);
        });
    }
}

// The printer field shows a name and takes no input; its text reads as
// clearly as text on the window does: a contrast of at least 4.5 to 1
// between ink and ground (the usual threshold for text), in relative
// luminance of sRGB.
TEST(w_dw_print_options, the_printer_name_reads_clearly_on_its_ground) {
    // Gives 0 for black and 1 for white. Channels are made linear before they are weighted, since
    // sRGB values are not proportional to light.
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            // The straight part of the curve covers channels 0 to 10 (10 / 255 is about 0.039);
            // from 11 on the power applies.
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) +
               0.0722 * linear(qBlue(rgb));
    };
    test::print_test_report report;
    // Set before opening, because the dialog reads the printer from the report as it opens. Modify
    // returns an empty string when it took the command.
    ASSERT_EQ(report.store.Modify(QStringLiteral("datawindow.printer='Office Laser'")), "");
    run_options(report, [&](w_dw_print_options& d) {
        ASSERT_EQ(d.sle_printer->text(), "Office Laser");
        EXPECT_FALSE(d.sle_printer->isEnabled());
        // Measured on the rendered field, so the colours are those of its disabled state, whatever
        // the palette or style sheet says.
        const QImage shot = d.sle_printer->grab().toImage();
        // The ground is the colour most pixels have; the ink the pixel
        // farthest from it.
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ++counts[shot.pixel(x, y)];
        // Needs no special first step: value() gives 0 for a colour not counted, so the first
        // colour met replaces this start value unless it was itself in the picture.
        QRgb ground = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
        // Both ends start at the ground, so a picture of one colour would give a contrast of 1 and
        // fail.
        double lightest = luminance(ground);
        double darkest = lightest;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            lightest = std::max(lightest, luminance(it.key()));
            darkest = std::min(darkest, luminance(it.key()));
        }
        // Takes whichever end lies farther from the ground. With a ground of 0.8, a darkest of 0.1
        // and a lightest of 1.0, 0.1 is below 0.8 - 0.2 = 0.6, so the ink is the darkest. The
        // extremes are used because smoothed glyph edges are blends of ink and ground.
        const double ink =
            darkest < luminance(ground) - (lightest - luminance(ground)) ? darkest : lightest;
        // Black on white gives 1.05 / 0.05 = 21. Grey 119 on white has a luminance of about 0.184
        // and gives about 4.48, just too little; grey 118 gives about 4.54 and passes.
        const double contrast =
            (std::max(ink, luminance(ground)) + 0.05) / (std::min(ink, luminance(ground)) + 0.05);
        EXPECT_GE(contrast, 4.5);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

// A print file's name lies beside the check box, never over its text; a
// name too long for its row leaves out its middle, so that its start and
// its end show, and the tool tip gives it whole.
TEST(w_dw_print_options, a_long_print_file_keeps_clear_of_its_check_box_and_shows_both_ends) {
    test::scripted_dialogs dialogs;
    test::print_test_report report;
    // The names are chosen in a fresh folder where none of them exists, so no question about
    // replacing a file comes up.
    const QTemporaryDir folder;
    // Forty wide letters on each side make every name too long for the row and keep the differing
    // part well away from both ends.
    const QString wide(40, u'M');
    const QString names[] = {
        wide + QStringLiteral("abc") + wide + QStringLiteral(".pdf"),
        wide + QStringLiteral("xyz") + wide + QStringLiteral(".pdf"),    // another middle
        wide + QStringLiteral("abc") + wide + QStringLiteral("-2.pdf"),  // another end
    };
    run_options(report, [&](w_dw_print_options& d) {
        QTest::mouseClick(d.cbx_print_to_file, Qt::LeftButton);
        ASSERT_TRUE(d.st_print_file->isVisible());
        QList<QImage> shown;
        for (const QString& name : names) {
            const QString path = folder.filePath(name);
            // One answer per click, queued just before it; the click returns with the name already
            // taken.
            dialogs.answer_save(path);
            QTest::mouseClick(d.cb_file, Qt::LeftButton);
            // text() holds the whole path although the label draws it shortened: the shortening
            // belongs to the painting. The pictures below mean something only if the new path has
            // arrived, hence the assertion.
            ASSERT_EQ(d.st_print_file->text(), path);
            EXPECT_EQ(d.st_print_file->toolTip(), path);
            shown << d.st_print_file->grab().toImage();
        }
        // The first two paths differ only in abc against xyz, so equal pictures show that this
        // part is not drawn. The third differs only before .pdf, so its picture must differ.
        EXPECT_EQ(shown[0], shown[1]) << "the middle is left out";
        EXPECT_NE(shown[0], shown[2]) << "the end shows";

        const QRect name = d.st_print_file->geometry();
        EXPECT_FALSE(name.intersects(d.cbx_print_to_file->geometry()));
        EXPECT_FALSE(name.intersects(d.cb_file->geometry()));
        EXPECT_TRUE(d.rect().contains(name));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

TEST(w_dw_print_options, opens_on_the_report_print_properties) {
    struct Case {
        const char* name;
        const char* command;  // set on the report before the dialog opens
        const char* printer;  // shown
        const char* choice;
        bool collate;
        // A pointer to member, because the table is built before any dialog exists; it is bound to
        // the open dialog with .* below.
        QRadioButton* w_dw_print_options::*range_button;
        const char* range;
        int copies;
        bool to_file;
        const char* file;
    };
    // The stored codes are read back into entries: 1 shows Even Pages, 2 shows Odd Pages and 7
    // falls back to All pages in range. Values in a command are escaped with a tilde, so ~~ stands
    // for one tilde and ~' for a quote.
    const Case cases[] = {
        {"defaults", "", "No printer: prints to a PDF file", "All pages in range", true,
         &w_dw_print_options::rb_all, "", 1, false, ""},
        {"even pages", "datawindow.print.page.rangeinclude=1 datawindow.print.collate=no",
         "No printer: prints to a PDF file", "Even Pages", false, &w_dw_print_options::rb_all, "",
         1, false, ""},
        {"odd pages, typed range, copies",
         "datawindow.print.page.rangeinclude=2 datawindow.print.page.range='1,4,6-11' "
         "datawindow.print.copies=3 datawindow.printer='Office Laser'",
         "Office Laser", "Odd Pages", true, &w_dw_print_options::rb_pages, "1,4,6-11", 3, false,
         ""},
        // An unknown range code keeps the first entry; the path is shown as
        // the report holds it, tildes and quotes included.
        {"print file",
         "datawindow.print.page.rangeinclude=7 "
         "datawindow.print.filename='/tmp/PROGRA~~1/it~'s.pdf'",
         "No printer: prints to a PDF file", "All pages in range", true,
         &w_dw_print_options::rb_all, "", 1, true, "/tmp/PROGRA~1/it's.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::print_test_report report;
        // The first case has an empty command, which is accepted too and leaves the defaults.
        ASSERT_EQ(report.store.Modify(QString::fromLatin1(c.command)), "");
        const int32_t result = run_options(report, [&](w_dw_print_options& d) {
            EXPECT_EQ(d.sle_printer->text(), QString::fromLatin1(c.printer));
            EXPECT_EQ(d.ddlb_range->currentText(), QString::fromLatin1(c.choice));
            EXPECT_EQ(d.cbx_collate->isChecked(), c.collate);
            EXPECT_TRUE((d.*c.range_button)->isChecked());
            EXPECT_EQ(d.sle_page_range->text(), QString::fromLatin1(c.range));
            // The field is open only while Pages is chosen; a non-empty stored range chooses Pages
            // as the dialog opens.
            EXPECT_EQ(d.sle_page_range->isEnabled(), d.rb_pages->isChecked());
            // The letters are a for All, p for Pages and c for Current. Current does not occur on
            // opening, because the report stores page numbers and not the choice that led to them.
            EXPECT_EQ(d.page_range(), d.rb_pages->isChecked() ? "p" : "a");
            EXPECT_EQ(d.em_copies->value(), c.copies);
            EXPECT_EQ(d.cbx_print_to_file->isChecked(), c.to_file);
            EXPECT_EQ(d.st_print_file->isVisible(), c.to_file);
            EXPECT_EQ(d.cb_file->isVisible(), c.to_file);
            EXPECT_EQ(d.st_print_file->text(), QString::fromUtf8(c.file));
            EXPECT_EQ(height_units(d), c.to_file ? 1156 : 1144);
            QTest::mouseClick(d.cb_cancel, Qt::LeftButton);
        });
        // Leaving by Cancel gives -1, which callers can tell from the 1 of OK.
        EXPECT_EQ(result, -1);
    }
}

TEST(w_dw_print_options, ok_writes_the_options_into_the_report) {
    using act = std::function<void(w_dw_print_options&)>;
    struct Case {
        const char* name;
        act change;
        print_properties expected;
    };
    const Case cases[] = {
        {"as opened", [](w_dw_print_options&) {}, {"0", "yes", "", "1", ""}},
        {"odd pages of a typed range, three copies, not collated",
         [](w_dw_print_options& d) {
             // One step down from the first entry gives the second, stored as 2.
             QTest::keyClick(d.ddlb_range, Qt::Key_Down);  // "Odd Pages"
             EXPECT_TRUE(test::click_by_key(d, Qt::Key_T, *d.cbx_collate));
             // Has to come before the typing: the page field is disabled until Pages is chosen,
             // and a disabled field ignores keys.
             QTest::mouseClick(d.rb_pages, Qt::LeftButton);
             retype(d.sle_page_range, "1,4,6-11");
             // Selected first so that the 3 replaces the 1; otherwise the digit would be added to
             // it.
             d.em_copies->selectAll();
             QTest::keyClicks(d.em_copies, "3");
         },
         {"2", "no", "1,4,6-11", "3", ""}},
        {"even pages by the keys of the list",
         [](w_dw_print_options& d) {
             QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);  // P&rint: the list
             EXPECT_EQ(QApplication::focusWidget(), d.ddlb_range);
             // End goes to the last entry, Even Pages, stored as 1.
             QTest::keyClick(d.ddlb_range, Qt::Key_End);
             // The focus is taken away so that the second key has to bring it back by itself.
             d.ddlb_range->clearFocus();
             QTest::keyClick(&d, Qt::Key_U, Qt::AltModifier);  // the list's own key
             EXPECT_EQ(QApplication::focusWidget(), d.ddlb_range);
         },
         {"1", "yes", "", "1", ""}},
        {"the copies' own key",
         [](w_dw_print_options& d) {
             // Moves the focus off the copies, where the dialog puts it on opening; without this
             // the key would prove nothing. Up then raises 1 to 2.
             d.cb_ok->setFocus();
             QTest::keyClick(&d, Qt::Key_Z, Qt::AltModifier);
             EXPECT_TRUE(test::has_focus_in(d.em_copies));
             QTest::keyClick(d.em_copies, Qt::Key_Up);
         },
         {"0", "yes", "", "2", ""}},
        // A quote and a tilde in the typed pages arrive as typed.
        {"pages with a quote and a tilde",
         [](w_dw_print_options& d) {
             EXPECT_TRUE(test::click_by_key(d, Qt::Key_G, *d.rb_pages));
             // The range is written as a quoted string, so the dialog must escape these
             // characters: a bare quote would end the value early and an unescaped ~~ would come
             // back as a single tilde.
             retype(d.sle_page_range, "1'2~~3~'");
         },
         {"0", "yes", "1'2~~3~'", "1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::print_test_report report;
        const int32_t result = run_options(report, [&](w_dw_print_options& d) {
            c.change(d);
            // Return is pressed in the page field when it is open, which shows that it confirms
            // the dialog from there as well, and on OK otherwise. The cast gives both branches of
            // the conditional one pointer type.
            QTest::keyClick(
                d.sle_page_range->isEnabled() ? static_cast<QWidget*>(d.sle_page_range) : d.cb_ok,
                Qt::Key_Return);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(properties_of(report), c.expected);
    }
}

TEST(w_dw_print_options, current_page_prints_the_page_in_view_and_comes_back_as_typed_pages) {
    test::print_test_report report;
    // With three pages, page 2 is neither the first nor the last, so a 2 in the range can only be
    // the page in view.
    ASSERT_EQ(report.describe("Evaluate('PageCount()',0)"), "3");
    report.pages.set_current_page(2);
    EXPECT_EQ(run_options(report,
                          [](w_dw_print_options& d) {
                              EXPECT_TRUE(test::click_by_key(d, Qt::Key_E, *d.rb_current_page));
                              EXPECT_TRUE(d.rb_current_page->isChecked());
                              EXPECT_EQ(d.page_range(), "c");
                              EXPECT_FALSE(d.sle_page_range->isEnabled());
                              QTest::mouseClick(d.cb_ok, Qt::LeftButton);
                          }),
              1);
    // OK turns the choice into the number of the page, so a later change of the page in view does
    // not move what will be printed.
    EXPECT_EQ(report.describe("datawindow.print.page.range"), "2");

    // Page 1 is now in view, so the 2 shown on opening must come from the stored range.
    report.pages.set_current_page(1);
    run_options(report, [](w_dw_print_options& d) {
        EXPECT_TRUE(d.rb_pages->isChecked());
        EXPECT_EQ(d.sle_page_range->text(), "2");
        // Going to All and back to Pages loses the typed pages.
        QTest::mouseClick(d.rb_all, Qt::LeftButton);
        // The text is cleared on leaving Pages, not just greyed, and coming back finds an empty
        // field.
        EXPECT_EQ(d.sle_page_range->text(), "");
        EXPECT_FALSE(d.sle_page_range->isEnabled());
        QTest::mouseClick(d.rb_pages, Qt::LeftButton);
        EXPECT_TRUE(d.sle_page_range->isEnabled());
        EXPECT_EQ(d.sle_page_range->text(), "");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

// What a screen reader does with a check box or a radio button is its
// Toggle action, which sends no click: the dialog takes the state the
// control shows, as from a click. Each case toggles one control so, and OK
// writes what it shows: the page in view for "Current", the typed pages for
// "Pages:" (whose field is then open and next in the Tab ring), all pages
// for "All", the collation as the box shows it.
TEST(w_dw_print_options, every_box_and_button_toggled_through_its_accessible_action_is_taken) {
    // The case lambdas below capture this by reference, so it must stay in the same scope as the
    // table.
    const auto toggle = [](QAbstractButton& button) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&button);
        ASSERT_NE(told, nullptr);
        ASSERT_NE(told->actionInterface(), nullptr);
        // Checked first, since an action the control does not offer would simply do nothing and
        // the failure would show only later, in the dialog's state.
        ASSERT_TRUE(told->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        told->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    using act = std::function<void(w_dw_print_options&)>;
    struct Case {
        const char* name;
        const char* stored_range;  // the report's page range as the dialog opens
        act change;
        print_properties expected;
    };
    const Case cases[] = {
        {"Current: the page in view",
         "",
         [&](w_dw_print_options& d) {
             toggle(*d.rb_current_page);
             EXPECT_TRUE(d.rb_current_page->isChecked());
             EXPECT_FALSE(d.sle_page_range->isEnabled());
         },
         {"0", "yes", "2", "1", ""}},
        {"Pages: the field opens, Tab reaches it, its pages are printed",
         "",
         [&](w_dw_print_options& d) {
             toggle(*d.rb_pages);
             EXPECT_TRUE(d.rb_pages->isChecked());
             EXPECT_TRUE(d.sle_page_range->isEnabled());
             // Toggling by the accessible action does not bring the focus along, so it is set here
             // before Tab is tried.
             d.rb_pages->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(d.rb_pages, Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), d.sle_page_range);
             QTest::keyClicks(d.sle_page_range, QStringLiteral("1,3"));
         },
         {"0", "yes", "1,3", "1", ""}},
        {"All, after typed pages",
         "2-3",
         [&](w_dw_print_options& d) {
             // The stored 2-3 opened the dialog on Pages. All must then write an empty range, or
             // the old pages would still be printed.
             EXPECT_TRUE(d.rb_pages->isChecked());
             toggle(*d.rb_all);
             EXPECT_TRUE(d.rb_all->isChecked());
             EXPECT_FALSE(d.sle_page_range->isEnabled());
         },
         {"0", "yes", "", "1", ""}},
        {"Collate off",
         "",
         [&](w_dw_print_options& d) {
             toggle(*d.cbx_collate);
             EXPECT_FALSE(d.cbx_collate->isChecked());
         },
         {"0", "no", "", "1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::print_test_report report;
        // Page 2 is in view in every case, but only the Current case may write it.
        report.pages.set_current_page(2);
        // An empty stored range gives the value '', which is the same as all pages.
        report.store.Modify(QStringLiteral("datawindow.print.page.range='") +
                            QString::fromLatin1(c.stored_range) + u'\'');
        const int32_t result = run_options(report, [&](w_dw_print_options& d) {
            c.change(d);
            QTest::mouseClick(d.cb_ok, Qt::LeftButton);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(properties_of(report), c.expected);
    }
}

TEST(w_dw_print_options, a_screen_reader_tells_the_page_field_by_its_button_and_its_pages) {
    // As the keys reach it: Alt+G chooses Pages, Tab goes on into the field;
    // it is told by its radio button's words, not as an "edit".
    test::print_test_report report;
    run_options(report, [](w_dw_print_options& d) {
        // These steps use ASSERT because each one depends on the last: keys typed with the focus
        // elsewhere would land in another control.
        ASSERT_TRUE(test::click_by_key(d, Qt::Key_G, *d.rb_pages));
        ASSERT_TRUE(d.rb_pages->isChecked());
        ASSERT_TRUE(test::has_focus_in(d.rb_pages));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), d.sle_page_range);
        QTest::keyClicks(d.sle_page_range, QStringLiteral("1,3-4"));
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(d.sle_page_range);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::EditableText);
        // The name is the button's text Pa&ges: without its key mark and its colon. The typed
        // pages come separately, as the value.
        EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Pages");
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "1,3-4");
        EXPECT_TRUE(told->state().focused);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

TEST(w_dw_print_options, a_screen_reader_tells_the_print_box_by_its_label_and_its_choice_as_value) {
    // Reached by its label's key (Alt+R), it is told as "Print", not by the
    // choice it shows.
    test::print_test_report report;
    run_options(report, [](w_dw_print_options& d) {
        // Sent to the widget that has the focus, as a real key press is; the Alt key of the label
        // then moves the focus to the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        // Lets pending events run before the focus and the accessible state are read.
        test::settle();
        ASSERT_TRUE(test::has_focus_in(d.ddlb_range));
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(d.ddlb_range);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::ComboBox);
        EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Print");
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "All pages in range");
        EXPECT_EQ(test::selected_in_list(*told), "All pages in range");
        // Another choice picked by key is the value; the name stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        test::settle();
        // The same interface is asked again without a new query, so it must report the current
        // choice and not the one it was first queried with.
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "Odd Pages");
        EXPECT_EQ(test::selected_in_list(*told), "Odd Pages");
        EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Print");
        // Through its list the box tells what it shows.
        test::expect_told_through_its_list(*d.ddlb_range, "Odd Pages", "Even Pages");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

TEST(w_dw_print_options, the_print_file_is_asked_for_once_and_survives_tildes_and_quotes) {
    test::scripted_dialogs dialogs;
    test::print_test_report report;
    // The double tilde is part of the real name. Written without escaping it would come back as
    // one tilde, and the quote would end the value.
    const QString path = QStringLiteral("/tmp/PROGRA~1/rep~~ort's.pdf");

    // Ticked with no file: OK asks; a cancelled question leaves all as it was.
    dialogs.cancel_file();
    // Answers are used in order: the first OK gets the cancel, the second gets this path.
    dialogs.answer_save(path);
    bool still_open = false;
    EXPECT_EQ(run_options(
                  report,
                  [&](w_dw_print_options& d) {
                      EXPECT_TRUE(test::click_by_key(d, Qt::Key_L, *d.cbx_print_to_file));
                      EXPECT_TRUE(d.cbx_print_to_file->isChecked());
                      EXPECT_TRUE(d.cb_file->isVisible());
                      // Cancelling the file question also stops the OK: the dialog stays open and
                      // no property is written, so the user can try again.
                      QTest::mouseClick(d.cb_ok, Qt::LeftButton);
                      EXPECT_TRUE(d.isVisible());
                      EXPECT_EQ(report.describe("datawindow.print.filename"), "");
                      QTest::mouseClick(d.cb_ok, Qt::LeftButton);
                  },
                  &still_open),
              1);
    EXPECT_FALSE(still_open);
    // Two presses of OK, two questions.
    ASSERT_EQ(dialogs.file_requests.size(), 2u);
    for (const auto& asked : dialogs.file_requests) {
        EXPECT_TRUE(asked.save);
        EXPECT_EQ(asked.request.title, "Print To File");
        EXPECT_EQ(asked.request.extension, "pdf");
        EXPECT_EQ(asked.request.filter, "PDF (*.pdf),*.pdf");
    }
    EXPECT_EQ(report.describe("datawindow.print.filename"), path);

    // Opened again: shown as it is, and OK keeps it without asking.
    run_options(report, [&](w_dw_print_options& d) {
        EXPECT_EQ(d.st_print_file->text(), path);
        QTest::keyClick(d.cb_ok, Qt::Key_Return);
    });
    // The count is still 2: a file already known is not asked for again.
    EXPECT_EQ(dialogs.file_requests.size(), 2u);
    EXPECT_EQ(report.describe("datawindow.print.filename"), path);

    // The file button asks under its own title; unticking forgets the file,
    // ticking again asks anew at OK.
    // A file that does not exist, so that choosing it asks nothing more.
    const QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("other.pdf"));
    // The file button takes this answer, and the later OK takes the next one; swapped, the button
    // would show the wrong name.
    dialogs.answer_save(other);
    dialogs.answer_save(path);
    run_options(report, [&](w_dw_print_options& d) {
        QTest::mouseClick(d.cb_file, Qt::LeftButton);
        EXPECT_EQ(d.st_print_file->text(), other);
        // Unticking clears the name as well as hiding it, so ticking again finds no file and the
        // following OK has to ask.
        QTest::mouseClick(d.cbx_print_to_file, Qt::LeftButton);
        EXPECT_FALSE(d.cb_file->isVisible());
        EXPECT_EQ(d.st_print_file->text(), "");
        QTest::mouseClick(d.cbx_print_to_file, Qt::LeftButton);
        EXPECT_EQ(d.st_print_file->text(), "");
        QTest::mouseClick(d.cb_ok, Qt::LeftButton);
    });
    ASSERT_EQ(dialogs.file_requests.size(), 4u);
    // The titles differ only in the T of To, and that tells the two askers apart: request 2 came
    // from the file button, request 3 from OK.
    EXPECT_EQ(dialogs.file_requests[2].request.title, "Print to File");
    EXPECT_EQ(dialogs.file_requests[3].request.title, "Print To File");
    EXPECT_EQ(report.describe("datawindow.print.filename"), path);

    // Unticked: no print file.
    run_options(report, [&](w_dw_print_options& d) {
        QTest::mouseClick(d.cbx_print_to_file, Qt::LeftButton);
        QTest::mouseClick(d.cb_ok, Qt::LeftButton);
    });
    // The empty name is written to the report, so the file stored by the earlier run is really
    // removed.
    EXPECT_EQ(report.describe("datawindow.print.filename"), "");
}

TEST(w_dw_print_options, a_refused_command_is_shown_and_the_dialog_stays_open) {
    test::scripted_dialogs dialogs;
    test::print_test_report report;
    // Makes the report refuse one value of one property, so the same dialog can first fail with 13
    // and then succeed with 12.
    report.pages.refused_path = QStringLiteral("datawindow.print.copies");
    report.pages.refused_value = QStringLiteral("13");
    bool still_open = false;
    const int32_t result = run_options(
        report,
        [&](w_dw_print_options& d) {
            d.em_copies->selectAll();
            QTest::keyClicks(d.em_copies, "13");
            QTest::mouseClick(d.cb_ok, Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            // Asserted before the first message is read.
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].title, "Error Setting Print Options");
            // The message has two lines parted by CR LF: the error the report gave, then the
            // command that caused it.
            const QStringList lines = dialogs.messages[0].text.split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith("Error message = ")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains("Value not accepted"));
            // All five properties go out in a single command. The range and the file name are
            // quoted because they are strings; the trailing blank belongs to the text.
            EXPECT_EQ(lines[1],
                      "Command = datawindow.print.page.rangeinclude = 0 "
                      "datawindow.print.collate = yes datawindow.print.page.range = '' "
                      "datawindow.print.copies = 13 datawindow.print.filename = '' ");
            // Corrected, it is taken.
            d.em_copies->selectAll();
            // The second try happens in the same dialog, which shows that a refusal leaves it
            // usable.
            QTest::keyClicks(d.em_copies, "12");
            QTest::mouseClick(d.cb_ok, Qt::LeftButton);
        },
        &still_open);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(still_open);
    EXPECT_EQ(report.describe("datawindow.print.copies"), "12");
}

TEST(w_dw_print_options, cancel_esc_and_the_close_box_leave_the_report_as_it_was) {
    enum class way { cancel_button, escape, close_box };
    for (way how : {way::cancel_button, way::escape, way::close_box}) {
        SCOPED_TRACE(int(how));
        test::print_test_report report;
        // Taken from this very report before the dialog opens, so the comparison at the end does
        // not rely on known defaults.
        const print_properties before = properties_of(report);
        bool still_open = true;
        const int32_t result = run_options(
            report,
            [&](w_dw_print_options& d) {
                // Changes several options first, so that writing any of them on the way out would
                // show in the comparison.
                QTest::keyClick(d.ddlb_range, Qt::Key_Down);
                QTest::mouseClick(d.cbx_collate, Qt::LeftButton);
                QTest::mouseClick(d.rb_pages, Qt::LeftButton);
                retype(d.sle_page_range, "2");
                switch (how) {
                    case way::cancel_button:
                        QTest::mouseClick(d.cb_cancel, Qt::LeftButton);
                        break;
                    case way::escape:
                        // Sent to the page field, which has been typed in; the key has to get
                        // through it to the dialog.
                        QTest::keyClick(d.sle_page_range, Qt::Key_Escape);
                        break;
                    case way::close_box:
                        d.close();
                        break;
                }
            },
            &still_open);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(still_open);
        EXPECT_EQ(properties_of(report), before);
    }
}

TEST(w_dw_print_options, the_printer_button_sets_up_the_program_printer_and_shows_the_one_taken) {
    test::scripted_dialogs dialogs;
    test::print_test_report report;
    // This printer is shared by the whole program, so its name is kept here and put back at the
    // end; otherwise later tests would see the changed one.
    QPrinter& printer = frame_printer();
    const QString kept_name = printer.printerName();
    printer.setPrinterName(QStringLiteral("Tarnvik Test Printer"));
    // Read back and not assumed: Qt may not take the name of a printer the system does not have,
    // so this can be empty, and the checks below allow for that.
    const QString taken = printer.printerName();

    // The first answer goes to the press of Alt+P, the second to the mouse click.
    dialogs.answer_print_setup(0);  // cancelled: nothing changes
    dialogs.answer_print_setup(1);  // taken
    run_options(report, [&](w_dw_print_options& d) {
        EXPECT_EQ(d.sle_printer->text(), w_dw_print_options::no_printer_text());
        EXPECT_TRUE(test::click_by_key(d, Qt::Key_P, *d.cb_printer));
        EXPECT_EQ(report.describe("datawindow.printer"), "");
        EXPECT_EQ(d.sle_printer->text(), w_dw_print_options::no_printer_text());
        QTest::mouseClick(d.cb_printer, Qt::LeftButton);
        // The name reaches the report as soon as the setup is accepted, without waiting for OK.
        EXPECT_EQ(report.describe("datawindow.printer"), taken);
        EXPECT_EQ(d.sle_printer->text(),
                  taken.isEmpty() ? w_dw_print_options::no_printer_text() : taken);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    ASSERT_EQ(dialogs.print_setups.size(), 2u);
    // Compares addresses: the setup must work on the program's printer itself, not on a copy.
    EXPECT_EQ(dialogs.print_setups[0], &printer);
    // Cancel undoes no printer setup.
    EXPECT_EQ(report.describe("datawindow.printer"), taken);
    printer.setPrinterName(kept_name);
}

}  // namespace tarnvik
