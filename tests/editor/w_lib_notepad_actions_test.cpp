/*
 * Calls the sheet's menu actions by name through wf_menu and checks what they do to the editor,
 * the clipboard, the stored settings and the message log. The fixture gives each test its own
 * application environment and a sheet on display, and reads the editor's state back through
 * Scintilla messages. Actions that open a dialog return only when it has ended, so those tests set
 * up a scoped_response_runner with the answer before they call wf_menu.
 */
#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/app_environment.h"
#include "editor/sheet_editor_probe.h"
#include "editor/w_goto.h"
#include "editor/w_lib_notepad.h"
#include "editor/w_tabwidth.h"
#include "support/response_runner.h"

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;

// An editor sheet with a private application around it; its text and caret
// are set and read through Scintilla's own messages.
class edit_actions : public ::testing::Test, protected test::sheet_editor_probe {
protected:
    // The environment is a member and so exists before the sheet is created here.
    void SetUp() override {
        sheet = new w_lib_notepad();
        sheet->resize(600, 400);
        sheet->show();
    }
    // Runs before the members are destroyed, so the sheet goes while its environment still stands.
    // If a test has already destroyed the sheet, as happens when it belongs to an MDI area, the
    // QPointer is null and the delete does nothing.
    void TearDown() override { delete sheet.data(); }

    u_scilexer& editor() override { return *sheet->uo_editor; }
    // Selects from the 0-based position `anchor` to `caret`.
    void select(long anchor, long caret) { send(sci::SCI_SETSEL, anchor, caret); }
    // The caret's 1-based line, and whether it stands at the line's start.
    long caret_line() { return send(sci::SCI_LINEFROMPOSITION, send(sci::SCI_GETCURRENTPOS)) + 1; }
    bool caret_at_line_start() {
        return send(sci::SCI_GETCURRENTPOS) == send(sci::SCI_POSITIONFROMLINE, caret_line() - 1);
    }
    // Puts the caret one position behind the line's start, so that a later check for the line's
    // start proves that it moved. The line must not be empty, or the caret would end up beyond it.
    void put_caret_on_line(long line) {
        send(sci::SCI_GOTOPOS, send(sci::SCI_POSITIONFROMLINE, line - 1) + 1);
    }
    // Takes a 1-based line. The mask leaves out other markers the line may carry.
    bool marked(long line) {
        return (send(sci::SCI_MARKERGET, line - 1) & u_scilexer::marker_mask) != 0;
    }

    test::app_environment env;
    QPointer<w_lib_notepad> sheet;
};

// The lines start at positions 0, 6, 13, 19 and 26, and the text ends at 31 without a line break,
// so the fifth line is the last.
const char* const five_lines = "first\nsecond\nthird\nfourth\nfifth";

}  // namespace

TEST_F(edit_actions, a_name_it_does_not_know_is_reported_as_passed_and_changes_nothing) {
    set_text(five_lines);
    // Names are compared exactly: capitals, a blank before or after and an empty name all count as
    // unknown, and the message repeats the name unchanged.
    const char* const names[] = {"M_UNDO", "m_undo ", " m_undo", "", "m_popup", "m_-2"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        env.dialogs.messages.clear();
        sheet->wf_menu(QString::fromLatin1(name));
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const auto& message = env.dialogs.messages.front();
        EXPECT_EQ(message.title, "wf_menu Error");
        EXPECT_EQ(message.text, "Invalid Action: " + QString::fromLatin1(name));
        EXPECT_EQ(message.icon, msg_icon::stop_sign);
        EXPECT_EQ(message.buttons, msg_buttons::ok);
    }
    EXPECT_EQ(text(), QString::fromLatin1(five_lines));
}

TEST_F(edit_actions, the_actions_without_a_step_do_nothing_and_show_nothing) {
    set_text(five_lines);
    select(6, 12);
    // These names are known to wf_menu, which is why no error message appears, unlike for the
    // names in the test above.
    const char* const names[] = {"m_new",    "m_open",     "m_print", "m_save",
                                 "m_saveas", "m_findnext", "m_font"};
    for (const char* name : names)
        sheet->wf_menu(QString::fromLatin1(name));
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(text(), QString::fromLatin1(five_lines));
    EXPECT_EQ(send(sci::SCI_GETSELECTIONSTART), 6);
    EXPECT_EQ(send(sci::SCI_GETSELECTIONEND), 12);
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(edit_actions, exit_closes_the_sheet) {
    QMdiArea area;
    area.show();
    sheet->hide();
    QMdiSubWindow* sub = area.addSubWindow(sheet);
    sub->show();
    QPointer<QMdiSubWindow> watched(sub);
    sheet->wf_menu("m_exit");
    // Lets pending events run before the list of subwindows is read.
    QApplication::processEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(edit_actions, edit_verbs_act_on_the_editor) {
    set_text("alpha beta");
    QTest::keyClick(&editor(), Qt::Key_End);
    // Typed with key events so that the editor records it as user input. One undo takes back all
    // six characters together.
    QTest::keyClicks(&editor(), " gamma");
    ASSERT_EQ(text(), "alpha beta gamma");
    sheet->wf_menu("m_undo");
    EXPECT_EQ(text(), "alpha beta");
    sheet->wf_menu("m_redo");
    EXPECT_EQ(text(), "alpha beta gamma");

    select(0, 5);  // "alpha"
    sheet->wf_menu("m_copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
    // Moves the caret to the end and drops the selection; otherwise the paste would replace
    // "alpha" instead of adding to the text.
    send(sci::SCI_GOTOPOS, send(sci::SCI_GETTEXTLENGTH));
    sheet->wf_menu("m_paste");
    EXPECT_EQ(text(), "alpha beta gammaalpha");
    select(6, 11);  // "beta "
    sheet->wf_menu("m_cut");
    EXPECT_EQ(text(), "alpha gammaalpha");
    EXPECT_EQ(QApplication::clipboard()->text(), "beta ");
    // The clipboard still holds "beta " from the cut, so if delete copied its text, the check
    // below would find "alpha " there.
    select(0, 6);  // "alpha "
    sheet->wf_menu("m_delete");
    EXPECT_EQ(text(), "gammaalpha");
    EXPECT_EQ(QApplication::clipboard()->text(), "beta ");  // delete leaves the clipboard
    sheet->wf_menu("m_selectall");
    EXPECT_EQ(send(sci::SCI_GETSELECTIONSTART), 0);
    EXPECT_EQ(send(sci::SCI_GETSELECTIONEND), 10);
}

TEST_F(edit_actions, comment_and_uncomment_the_selected_lines) {
    // The language is set first, as the "//" expected below belongs to it.
    editor().of_set_powerbuilder();
    set_text("a = 1\nb = 2\nc = 3");
    // The second line starts at 6, so the selection ends in its middle. A line that is only partly
    // selected is commented whole, and the third is left alone.
    select(0, 8);  // into the second line
    sheet->wf_menu("m_commentselection");
    EXPECT_EQ(text(), "//a = 1\n//b = 2\nc = 3");
    // The selection now includes the third line, which has no comment mark and must come through
    // unchanged.
    select(0, send(sci::SCI_GETTEXTLENGTH));
    sheet->wf_menu("m_uncommentselection");
    EXPECT_EQ(text(), "a = 1\nb = 2\nc = 3");
}

TEST_F(edit_actions, case_changes_act_on_the_selection_only) {
    struct Case {
        const char* action;
        const char* expected;
    };
    const Case cases[] = {
        {"m_upper", "say HELLO WORLD now"},
        {"m_lower", "say hello world now"},
        {"m_wordcap", "say Hello World now"},
    };
    // The text is set anew for each row, since the action before has changed it. In "m_wordcap"
    // the rest of each word is also put in lower case: "hELLO" becomes "Hello".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        set_text("say hELLO wORLD now");
        select(4, 15);  // "hELLO wORLD"
        sheet->wf_menu(QString::fromLatin1(c.action));
        EXPECT_EQ(text(), QString::fromLatin1(c.expected));
        // Without a selection nothing changes.
        set_text("say hELLO wORLD now");
        // The caret stands inside "hELLO"; the word around it must not be taken in place of a
        // selection.
        send(sci::SCI_GOTOPOS, 6);
        sheet->wf_menu(QString::fromLatin1(c.action));
        EXPECT_EQ(text(), "say hELLO wORLD now");
    }
}

// These actions read the stored value and set the editor to match, so the caller has to store the
// new value first. Running one twice gives the same state as running it once.
TEST_F(edit_actions, view_settings_apply_the_stored_value_without_toggling) {
    struct Case {
        const char* action;
        const char* value;
        unsigned int getter;
        unsigned long arg;
    };
    // The argument is the margin number for the first getter; the other three take none and get 0.
    const Case cases[] = {
        {"m_linenumbers", "linenumbers", sci::SCI_GETMARGINWIDTHN, 0},
        {"m_indentguides", "indentguides", sci::SCI_GETINDENTATIONGUIDES, 0},
        {"m_whitespace", "whitespace", sci::SCI_GETVIEWWS, 0},
        {"m_eolmarks", "eolmarks", sci::SCI_GETVIEWEOL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QString action = QString::fromLatin1(c.action);
        const QString value = QString::fromLatin1(c.value);
        gn_app().of_setreg(value, "true");
        sheet->wf_menu(action);
        EXPECT_NE(send(c.getter, c.arg), 0) << "shown with \"true\"";
        sheet->wf_menu(action);
        EXPECT_NE(send(c.getter, c.arg), 0) << "applied again, not toggled";
        // Only the exact text "true" switches a setting on, so a different capital hides what was
        // shown.
        gn_app().of_setreg(value, "True");
        sheet->wf_menu(action);
        EXPECT_EQ(send(c.getter, c.arg), 0) << "\"True\" is not \"true\"";
        // The setting is shown again first. It is hidden after "True", and the check for the empty
        // value would otherwise pass without the action doing anything.
        gn_app().of_setreg(value, "true");
        sheet->wf_menu(action);
        gn_app().of_setreg(value, "");  // missing or empty reads "false"
        sheet->wf_menu(action);
        EXPECT_EQ(send(c.getter, c.arg), 0) << "hidden without a value";
    }
    gn_app().of_setreg("linenumbers", "true");
    sheet->wf_menu("m_linenumbers");
    EXPECT_EQ(send(sci::SCI_GETMARGINWIDTHN, 0), 45);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(edit_actions, overtype_twice_returns_to_the_mode_it_had) {
    ASSERT_EQ(send(sci::SCI_GETOVERTYPE), 0);
    // Unlike the view settings, this action flips the editor's current mode and needs no stored
    // value.
    sheet->wf_menu("m_overtype");
    EXPECT_EQ(send(sci::SCI_GETOVERTYPE), 1);
    sheet->wf_menu("m_overtype");
    EXPECT_EQ(send(sci::SCI_GETOVERTYPE), 0);
}

TEST_F(edit_actions, tab_width_stores_and_applies_a_width_from_one_to_thirty_two) {
    struct Case {
        const char* answer;  // nullptr: closed with the close box
        int applied;         // 0: nothing changes
        const char* stored;  // nullptr: nothing stored
    };
    // The number is stored and not the text typed, so "0008" is kept as "8". 65544 is 65536 + 8
    // and would turn into a valid 8 if it were cut to 16 bits.
    const Case cases[] = {
        {"8", 8, "8"},          {"0008", 8, "8"},      {"1", 1, "1"},      {"32", 32, "32"},
        {"0", 0, nullptr},      {"", 0, nullptr},      {"33", 0, nullptr},  // wider than any indent
        {"65544", 0, nullptr},  // beyond a 16-bit number: no width at all
        {"cancel", 0, nullptr}, {nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(close box)");
        gn_app().of_setreg("TabWidth", "");
        // No row applies a width of 5, so finding 5 afterwards means the editor was left alone.
        // The setting is emptied for the same purpose, as an empty value reads back as the default
        // "(none)".
        send(sci::SCI_SETTABWIDTH, 5);
        test::scoped_response_runner runner([&](response_window& dialog) {
            auto& tab = *qobject_cast<w_tabwidth*>(&dialog);
            if (c.answer == nullptr) {
                // 12 would be a valid width, so the row fails if the close box hands back the
                // field.
                tab.em_width->setText("12");
                tab.close();
            } else if (QByteArray(c.answer) == "cancel") {
                QTest::keyClick(tab.em_width, Qt::Key_Escape);
            } else {
                tab.em_width->setText(QString::fromLatin1(c.answer));
                QTest::keyClick(tab.em_width, Qt::Key_Return);
            }
        });
        sheet->wf_menu("m_tabwidth");
        EXPECT_EQ(runner.opened, 1);
        // An applied width of 0 can stand for "unchanged" because 0 is outside the permitted
        // range.
        EXPECT_EQ(send(sci::SCI_GETTABWIDTH), c.applied != 0 ? c.applied : 5);
        EXPECT_EQ(gn_app().of_getreg("TabWidth", "(none)"),
                  c.stored ? QString::fromLatin1(c.stored) : QString("(none)"));
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(edit_actions, the_next_tab_width_dialog_shows_the_width_just_stored) {
    QStringList shown;
    QString answer = "6";
    // The callback refers to the answer by reference, so changing the variable between the two
    // calls changes what the second dialog is given.
    test::scoped_response_runner runner([&](response_window& dialog) {
        auto& tab = *qobject_cast<w_tabwidth*>(&dialog);
        shown << tab.em_width->text();
        tab.em_width->setText(answer);
        QTest::mouseClick(tab.cb_ok, Qt::LeftButton);
    });
    sheet->wf_menu("m_tabwidth");
    answer = "4";
    sheet->wf_menu("m_tabwidth");
    // The first dialog falls back to 3 as nothing is stored yet; the second shows the 6 accepted
    // in the first. The 4 entered last is what the editor ends up with.
    EXPECT_EQ(shown, (QStringList{"3", "6"}));
    EXPECT_EQ(send(sci::SCI_GETTABWIDTH), 4);
}

TEST_F(edit_actions, go_to_line_moves_the_caret_to_the_start_of_a_line) {
    struct Case {
        const char* answer;  // nullptr: closed with the close box
        long line;           // the caret's line afterwards
    };
    const Case cases[] = {
        {"1", 1}, {"3", 3}, {"00004", 4},  {"99", 5},  // beyond the text: the last line
        {"0", 2}, {"", 2},  {"cancel", 2}, {nullptr, 2},
    };
    set_text(five_lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(close box)");
        send(sci::SCI_GOTOPOS, 9);  // line 2, column 3
        test::scoped_response_runner runner([&](response_window& dialog) {
            auto& go = *qobject_cast<w_goto*>(&dialog);
            EXPECT_EQ(go.em_line->text(), "1");
            if (c.answer == nullptr) {
                go.em_line->setText("4");
                go.close();
            } else if (QByteArray(c.answer) == "cancel") {
                QTest::mouseClick(go.cb_cancel, Qt::LeftButton);
            } else {
                go.em_line->setText(QString::fromLatin1(c.answer));
                QTest::keyClick(go.em_line, Qt::Key_Return);
            }
        });
        sheet->wf_menu("m_gotoline");
        EXPECT_EQ(runner.opened, 1);
        EXPECT_EQ(caret_line(), c.line);
        if (c.line == 5)  // the component's rule: the end of the last line
            EXPECT_EQ(send(sci::SCI_GETCURRENTPOS), send(sci::SCI_GETTEXTLENGTH));
        else if (c.line != 2)
            EXPECT_TRUE(caret_at_line_start());
        else
            EXPECT_EQ(send(sci::SCI_GETCURRENTPOS), 9);
    }
}

TEST_F(edit_actions, markers_toggle_and_lead_to_the_next_and_previous_marked_line) {
    set_text(five_lines);
    put_caret_on_line(2);
    sheet->wf_menu("m_togglemarker");
    EXPECT_TRUE(marked(2));
    sheet->wf_menu("m_togglemarker");
    EXPECT_FALSE(marked(2));
    for (long line : {2L, 4L}) {
        put_caret_on_line(line);
        sheet->wf_menu("m_togglemarker");
    }
    EXPECT_TRUE(marked(2));
    EXPECT_TRUE(marked(4));
    // The marker is a red circle.
    EXPECT_EQ(send(sci::SCI_MARKERSYMBOLDEFINED, u_scilexer::marker_num), sci::SC_MARK_CIRCLE);

    put_caret_on_line(2);  // on a marked line: the next one below it
    sheet->wf_menu("m_gotonextmarker");
    EXPECT_EQ(caret_line(), 4);
    EXPECT_TRUE(caret_at_line_start());
    // Two positions into the fourth line, the last marked one, so even a move to the start of the
    // same line would show.
    send(sci::SCI_GOTOPOS, send(sci::SCI_POSITIONFROMLINE, 3) + 2);
    sheet->wf_menu("m_gotonextmarker");  // none below: nothing moves
    EXPECT_EQ(send(sci::SCI_GETCURRENTPOS), send(sci::SCI_POSITIONFROMLINE, 3) + 2);
    sheet->wf_menu("m_gotoprevmarker");
    EXPECT_EQ(caret_line(), 2);
    put_caret_on_line(1);
    sheet->wf_menu("m_gotoprevmarker");  // none above line 1
    EXPECT_EQ(caret_line(), 1);

    sheet->wf_menu("m_deleteallmarkers");
    for (long line = 1; line <= 5; ++line)
        EXPECT_FALSE(marked(line)) << line;
}

// Mark All and the toggle use the same marker, so a single toggle clears a line that Mark All
// marked and does not add a second mark. The other marked line keeps its own.
TEST_F(edit_actions, toggling_on_a_line_that_mark_all_marked_removes_the_mark) {
    set_text("one\ntwo one\nthree");
    // "one" occurs at 0 and at 8, one hit on each of the first two lines.
    ASSERT_EQ(editor().of_findall("one", false, false, false), 2);
    ASSERT_TRUE(marked(2));
    // Placed explicitly, since the toggle works on the caret's line and the test should not depend
    // on where the search left it.
    put_caret_on_line(2);
    sheet->wf_menu("m_togglemarker");
    EXPECT_FALSE(marked(2));
    EXPECT_TRUE(marked(1));
}

}  // namespace tarnvik
