// The Replace dialog, driven as the user drives it: the find and replacement
// boxes, the options and the Find Next, Replace, Replace All and Close buttons.

#include <QAccessible>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "change_notices.h"
#include "controls/uo_comctl_statusbar.h"
#include "editor/find_replace_harness.h"
#include "menus/m_frame.h"
#include "runtime/menu_item.h"

namespace tarnvik::test {
namespace {

using replace_test = find_replace_harness;

// "foo"@0, "Foo"@4, "food"@8, "foo"@13.
const QByteArray foods = "foo Foo food foo\n";

// The text of part 0 of the sheet's status bar, which of_gettext hands back through its second
// argument.
QString status_of(w_lib_notepad* sheet) {
    QString text;
    sheet->uo_statusbar->of_gettext(0, text);
    return text;
}

// Lets the event loop run until the status part reads `expected` (the editor
// reports its caret when it has painted), at most two seconds: the text then.
QString wait_for_status(w_lib_notepad* sheet, const QString& expected) {
    // The loop polls every 10 ms and ends on a match or at the deadline. The status is read afresh
    // for the return value, so after a timeout the caller's EXPECT_EQ shows what the bar really
    // held.
    const QDeadlineTimer deadline(2000);
    while (status_of(sheet) != expected && !deadline.hasExpired())
        QTest::qWait(10);
    return status_of(sheet);
}

// Replace first compares the selection with the search under the current options. Only a matching
// selection is replaced; in either case the search then moves on and selects the next hit. One
// sheet and one dialog serve the whole table, so the loop sets text, selection, boxes and options
// anew for each case.
TEST_F(replace_test, replace_replaces_only_a_selected_hit_and_then_finds_the_next) {
    struct Case {
        const char* name;
        QString replacement;
        bool match_case, whole;
        // Offsets into `foods`; equal values mean a bare caret.
        long anchor, caret;
        QByteArray text;  // after one Replace
        long start, end;  // the hit selected afterwards
    };
    // Offsets after a replacement count in the new text: "foo" at 0 to 3 becomes "X", which moves
    // "Foo" from 4 down to 2, hence 2 to 5. Where the selection is no hit the text stays, and the
    // search goes on from the selection's end: with "fo" selected (0 to 2) the "foo" at 0 is
    // passed over and "Foo" at 4 to 7 is selected. With whole word, the "foo" inside "food" does
    // not count, so 13 to 16 is next.
    const Case cases[] = {
        {"a selected hit", QStringLiteral("X"), false, false, 0, 3, "X Foo food foo\n", 2, 5},
        {"another case with match case", QStringLiteral("X"), true, false, 4, 7, foods, 8, 11},
        {"another case without match case", QStringLiteral("X"), false, false, 4, 7,
         "foo X food foo\n", 6, 9},
        {"part of a word with whole word", QStringLiteral("X"), false, true, 8, 11, foods, 13, 16},
        {"other text", QStringLiteral("X"), false, false, 0, 2, foods, 4, 7},
        {"nothing selected", QStringLiteral("X"), false, false, 0, 0, foods, 0, 3},
        {"an empty replacement deletes", QString(), false, false, 0, 3, " Foo food foo\n", 1, 4},
    };
    w_lib_notepad* sheet = open_sheet(foods);
    sheet->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(sheet, foods);
        select(sheet, c.anchor, c.caret);
        type_into(dialog->ddlb_find, QStringLiteral("foo"));
        type_into(dialog->ddlb_replace, c.replacement);
        set_checked(dialog->cbx_case, c.match_case);
        set_checked(dialog->cbx_whole, c.whole);
        click(dialog->cb_replace);
        EXPECT_EQ(text_of(sheet), c.text);
        EXPECT_EQ(selection(sheet), std::make_pair(c.start, c.end));
        // The default button moves from Find Next to the button last used, so Enter would repeat
        // the replace.
        EXPECT_TRUE(dialog->cb_replace->isDefault());
        EXPECT_FALSE(dialog->cb_findnext->isDefault());
        // A further hit is left in each of the cases, so no "Cannot find text" message may appear.
        EXPECT_TRUE(env.dialogs.messages.empty());
    }
}

// The replacement "abab" itself contains the search text "ab". Searching backwards, the next
// search has to start in front of the inserted text; started from its end, it would select the
// "ab" just put in and the replacing would never get past it.
TEST_F(replace_test, replacing_backwards_does_not_find_the_text_just_put_in) {
    w_lib_notepad* sheet = open_sheet("ab ab\n");
    // The caret stands behind the second "ab", in front of the line end, so the backward search
    // meets that one first.
    select(sheet, 5, 5);
    sheet->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("ab"));
    type_into(dialog->ddlb_replace, QStringLiteral("abab"));
    set_checked(dialog->cbx_backwards, true);
    click(dialog->cb_replace);  // nothing selected: finds the last "ab"
    EXPECT_EQ(text_of(sheet), QByteArray("ab ab\n"));
    EXPECT_EQ(selection(sheet), std::make_pair(3L, 5L));
    // The "ab" at 3 to 5 becomes "abab" at 3 to 7. The hit selected next is the one at 0 to 2, not
    // one of the two now standing at 3 and 5.
    click(dialog->cb_replace);
    EXPECT_EQ(text_of(sheet), QByteArray("ab abab\n"));
    EXPECT_EQ(selection(sheet), std::make_pair(0L, 2L));
    click(dialog->cb_replace);
    EXPECT_EQ(text_of(sheet), QByteArray("abab abab\n"));
    // The third click replaces the hit at 0 and has nothing left in front of it, so the search
    // reports a failure. The list holds exactly this one message, which also shows that the first
    // two clicks raised none.
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("Find Next: Cannot find text \"ab\"")});
}

// Replace All covers the text from start to end whatever the caret and direction say, and reports
// the number of hits in the dialog's own message line instead of a message box, even when that
// number is 0.
TEST_F(replace_test, replace_all_treats_the_whole_text_and_shows_the_count) {
    struct Case {
        const char* name;
        QByteArray text;
        QString search, replacement;
        bool whole;
        QByteArray result;
        int count;
    };
    // "cat concat cat\ncat\n" holds four hits, one of them inside "concat". With whole word that
    // one stays, which leaves three; deleting them keeps the blanks and line ends around them.
    const Case cases[] = {
        {"every hit", "cat concat cat\ncat\n", QStringLiteral("cat"), QStringLiteral("dog"), false,
         "dog condog dog\ndog\n", 4},
        {"whole words, deleted", "cat concat cat\ncat\n", QStringLiteral("cat"), QString(), true,
         " concat \n\n", 3},
        {"no hit", "cat\n", QStringLiteral("cow"), QStringLiteral("dog"), false, "cat\n", 0},
    };
    w_lib_notepad* sheet = open_sheet("");
    sheet->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(sheet, c.text);
        // The position just before the final line end: a search forward from here would find
        // nothing, so a correct count shows that the caret was ignored.
        select(sheet, c.text.size() - 1, c.text.size() - 1);  // the caret plays no part
        type_into(dialog->ddlb_find, c.search);
        type_into(dialog->ddlb_replace, c.replacement);
        set_checked(dialog->cbx_whole, c.whole);
        set_checked(dialog->cbx_backwards, true);  // nor does the direction
        click(dialog->cb_replaceall);
        EXPECT_EQ(text_of(sheet), c.result);
        EXPECT_EQ(dialog->st_message->text(),
                  QStringLiteral("Number of items replaced: ") + QString::number(c.count));
        EXPECT_TRUE(dialog->cb_replaceall->isDefault());
        EXPECT_TRUE(env.dialogs.messages.empty());  // no Find Next follows
        EXPECT_TRUE(gn_app().ib_backwards);         // stored for later searches
    }
}

// A single Replace All does not look again at what it has inserted; otherwise replacing "a" with
// "aa" would never end. A second run does treat the inserted text as ordinary hits.
TEST_F(replace_test, enter_repeats_replace_all_and_then_finds_the_inserted_hits) {
    w_lib_notepad* sheet = open_sheet("a a\n");
    sheet->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("a"));
    type_into(dialog->ddlb_replace, QStringLiteral("aa"));
    click(dialog->cb_replaceall);
    EXPECT_EQ(text_of(sheet), QByteArray("aa aa\n"));
    // The click made Replace All the default button, so Return in the replacement box runs it
    // again. "aa aa" now holds four hits, each doubled, which gives "aaaa aaaa" and a count of 4.
    QTest::keyClick(dialog->ddlb_replace->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(text_of(sheet), QByteArray("aaaa aaaa\n"));
    EXPECT_EQ(dialog->st_message->text(), QStringLiteral("Number of items replaced: 4"));
}

TEST_F(replace_test, the_dialog_opens_with_the_shared_search_and_an_empty_replacement) {
    w_lib_notepad* sheet = open_sheet("two words\n");
    gn_app().ib_whole = true;
    // The selection spans "two words", but only its first word becomes the search text, as the
    // checks below show.
    select(sheet, 0, 9);
    sheet->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gn_app().is_findstr, QStringLiteral("two"));
    EXPECT_EQ(dialog->ddlb_find->currentText(), QStringLiteral("two"));
    // The text in the find box is selected, so typing replaces it.
    EXPECT_EQ(dialog->ddlb_find->lineEdit()->selectedText(), QStringLiteral("two"));
    EXPECT_TRUE(dialog->cbx_whole->isChecked());
    EXPECT_FALSE(dialog->cbx_case->isChecked());
    EXPECT_EQ(dialog->ddlb_replace->currentText(), QString());
    EXPECT_EQ(dialog->ddlb_replace->count(), 0);
    for (QPushButton* button : {dialog->cb_findnext, dialog->cb_replace, dialog->cb_replaceall})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(dialog->cb_findnext->isDefault());

    // Emptying the find box disables the three; one character enables them.
    type_into(dialog->ddlb_find, QString());
    for (QPushButton* button : {dialog->cb_findnext, dialog->cb_replace, dialog->cb_replaceall})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // Real key presses into the emptied box, so the buttons have to react to typing itself.
    QTest::keyClicks(dialog->ddlb_find->lineEdit(), QStringLiteral("w"));
    for (QPushButton* button : {dialog->cb_findnext, dialog->cb_replace, dialog->cb_replaceall})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // Find Next stores the search and finds; the close box then stores nothing.
    type_into(dialog->ddlb_find, QStringLiteral("words"));
    type_into(dialog->ddlb_replace, QStringLiteral("xyz"));
    // The caret goes back to the start so that the forward search has "words", at 4 to 9, ahead of
    // it.
    select(sheet, 0, 0);
    click(dialog->cb_findnext);
    EXPECT_EQ(selection(sheet), std::make_pair(4L, 9L));
    EXPECT_TRUE(dialog->cb_findnext->isDefault());
    EXPECT_EQ(gn_app().is_findstr, QStringLiteral("words"));
    // Changed after the last search and then abandoned by closing: ib_case must still be false
    // below.
    set_checked(dialog->cbx_case, true);
    dialog->close();
    settle();
    EXPECT_EQ(w_replace::instance(), nullptr);
    EXPECT_FALSE(gn_app().ib_case);

    // A leading blank keeps the last search; the replacement box starts empty again.
    select(sheet, 3, 9);
    sheet->ue_replacedlg();
    // The closed dialog's pointer is no longer valid, so the new instance has to be fetched.
    dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ddlb_find->currentText(), QStringLiteral("words"));
    EXPECT_EQ(dialog->ddlb_replace->currentText(), QString());
    EXPECT_EQ(dialog->ddlb_replace->count(), 0);
}

// Two sheets share one dialog. It works on the sheet that asked for it last, and once that sheet
// is closed it does not fall back to the other one.
TEST_F(replace_test, one_dialog_acts_on_the_last_sheet_and_not_on_a_closed_one) {
    w_lib_notepad* first = open_sheet("foo\n");
    w_lib_notepad* second = open_sheet("foo foo\n");
    first->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("foo"));
    type_into(dialog->ddlb_replace, QStringLiteral("bar"));

    // Asking from the second sheet keeps the same dialog and what was typed into it, and only
    // changes the sheet it acts on.
    second->ue_replacedlg();
    EXPECT_EQ(w_replace::instance(), dialog);
    EXPECT_EQ(dialog->ddlb_replace->currentText(), QStringLiteral("bar"));
    click(dialog->cb_replaceall);
    EXPECT_EQ(text_of(second), QByteArray("bar bar\n"));
    EXPECT_EQ(text_of(first), QByteArray("foo\n"));

    close_sheet(second);
    // The dialog outlives its sheet, but with no sheet to act on the three search buttons are
    // disabled although the find box still holds text.
    ASSERT_EQ(w_replace::instance(), dialog);
    for (QPushButton* button : {dialog->cb_findnext, dialog->cb_replace, dialog->cb_replaceall})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // Neither Return nor a click on the disabled button may do anything: no message appears and
    // the first sheet keeps its "foo".
    QTest::keyClick(dialog->ddlb_find->lineEdit(), Qt::Key_Return);
    click(dialog->cb_replaceall);
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(text_of(first), QByteArray("foo\n"));
    EXPECT_TRUE(dialog->cb_close->isEnabled());
    click(dialog->cb_close);
    settle();
    EXPECT_EQ(w_replace::instance(), nullptr);
}

// A replace of 1000 hits has to be one step for undo and redo, and the modified state, the caret
// in the status bar and the frame's menu must agree with the text after both.
TEST_F(replace_test, undo_and_redo_of_a_large_replace_all_keep_the_sheet_up_to_date) {
    // 1000 lines "x = ll_count + <n>".
    QByteArray text;
    for (int n = 0; n < 1000; ++n)
        text += "x = ll_count + " + QByteArray::number(n) + "\n";
    // QByteArray::replace changes its object in place, so it works on a copy; `text` is needed
    // later to check the undo.
    const QByteArray replaced = QByteArray(text).replace("ll_count", "ll_rows");
    // The status part is updated only once the editor has painted, so the frame has to be visible
    // for wait_for_status to succeed.
    frame->show();
    w_lib_notepad* sheet = open_sheet(text);
    sheet->ue_replacedlg();
    w_replace* dialog = w_replace::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("ll_count"));
    type_into(dialog->ddlb_replace, QStringLiteral("ll_rows"));
    click(dialog->cb_replaceall);
    ASSERT_EQ(dialog->st_message->text(), QStringLiteral("Number of items replaced: 1000"));
    click(dialog->cb_close);
    frame->activateWindow();
    u_scilexer& editor = *sheet->uo_editor;
    editor.setFocus();
    settle();
    ASSERT_EQ(text_of(sheet), replaced);

    // Both counters are attached after the replace, so they count what the undo causes and nothing
    // from the replace itself.
    test::change_notices notices(editor);
    QSignalSpy edited(&editor, &u_scilexer::text_edited);
    // Ctrl+Z in the editor: the whole replace is taken back, the text is as
    // loaded, and the caret stands behind the first hit, "x = ll_count".
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notices.modified, 0);
    // One text_edited signal stands for the whole undo, not one for each of the 1000 hits.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(text_of(sheet), text);
    EXPECT_FALSE(editor.of_ismodified());
    // The replace was the only step to undo; loading the text does not count as one.
    EXPECT_FALSE(editor.of_canundo());
    // Line and column count from 1: "x = ll_count" has 12 characters, so a caret behind it is in
    // column 13.
    EXPECT_EQ(wait_for_status(sheet, QStringLiteral("1:13")), QStringLiteral("1:13"));
    // The frame's Edit menu follows: nothing more to undo, the replace to redo.
    EXPECT_FALSE(frame->menu_id()->item(QStringLiteral("m_undo"))->enabled());
    EXPECT_TRUE(frame->menu_id()->item(QStringLiteral("m_redo"))->enabled());

    // Edit > Redo of the frame: the caret behind the last "ll_rows".
    notices.reset();
    // Cleared so that the redo is counted on its own.
    edited.clear();
    frame->menu_id()->item(QStringLiteral("m_redo"))->action()->trigger();
    settle();
    EXPECT_EQ(notices.modified, 0);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(text_of(sheet), replaced);
    EXPECT_TRUE(editor.of_ismodified());
    // The last of the 1000 lines, behind the 11 characters of "x = ll_rows", hence column 12.
    EXPECT_EQ(wait_for_status(sheet, QStringLiteral("1000:12")), QStringLiteral("1000:12"));
    EXPECT_TRUE(frame->menu_id()->item(QStringLiteral("m_undo"))->enabled());
    EXPECT_FALSE(frame->menu_id()->item(QStringLiteral("m_redo"))->enabled());
}

// A screen reader tells each box of Find Text and Replace Text by its label's
// words, with the text it holds as its value, as the user reaches it by its
// label's key and types into it: not by that text alone.
TEST_F(replace_test, a_screen_reader_tells_each_box_by_its_label_and_its_text_as_value) {
    struct Case {
        const char* name;  // the box's label, as a screen reader names it
        bool replace;      // in Replace Text, else in Find Text
        Qt::Key key;       // with Alt, the label's key
        // A function rather than a pointer, because the dialog that owns the box is opened only
        // inside the loop.
        std::function<u_ddlb_history*()> box;
    };
    const Case cases[] = {
        {"Find", false, Qt::Key_N, [] { return w_find::instance()->ddlb_find; }},
        {"Replace", true, Qt::Key_E, [] { return w_replace::instance()->ddlb_find; }},
        {"With", true, Qt::Key_I, [] { return w_replace::instance()->ddlb_replace; }},
    };
    w_lib_notepad* sheet = open_sheet(foods);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases use Replace Text, so the dialogs of the case before are closed first and each
        // case starts with a newly opened one.
        close_search_dialogs(*frame);
        settle();
        if (c.replace)
            sheet->ue_replacedlg();
        else
            sheet->ue_finddlg();
        settle();
        u_ddlb_history* box = c.box();
        ASSERT_NE(box, nullptr);
        // The key goes to whatever widget has the focus in the opened dialog; the label's shortcut
        // then has to move the focus to its box.
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        settle();
        // The focus may rest on the combo box itself or on the line edit inside it; both count as
        // reaching the box.
        ASSERT_TRUE(box->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == box);
        QLineEdit* field = box->lineEdit();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("alpha"));
        // The interface is asked for the box, not its inner line edit. Qt keeps ownership of it,
        // so the test does not delete it.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::ComboBox);
        EXPECT_EQ(told->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "alpha");
        // What is typed next is the value; the name stays.
        QTest::keyClicks(field, QStringLiteral("bet"));
        // The same interface is read again after "bet" was typed behind "alpha", so the value has
        // to follow the box as it changes.
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "alphabet");
        EXPECT_EQ(told->text(QAccessible::Name).toStdString(), c.name);
    }
}

}  // namespace
}  // namespace tarnvik::test
