// The Find dialog and Find Next, driven as the user drives them: typing into
// the field, ticking options, clicking buttons, and the sheet's Find and Find
// Next commands.

#include <functional>
#include <vector>

#include "editor/find_replace_harness.h"

namespace tarnvik::test {
namespace {

using find_test = find_replace_harness;

// "alpha"@0, "Alpha"@6, "alphabet"@12, "ALPHA"@21, line 2 "beta"@27, "alpha"@32.
const QByteArray greek = "alpha Alpha alphabet ALPHA\nbeta alpha\n";

// The rows share one sheet and one dialog, so each row sets the caret, the search text and all
// four options itself; a value left out would carry over from the row before. After its listed
// hits a row clicks once more and expects a miss.
TEST_F(find_test, find_next_searches_from_the_caret_under_the_options_without_wrapping) {
    struct Case {
        const char* name;
        QString search;
        bool match_case, whole, word_start, backwards;
        long caret;
        std::vector<long> hits;  // starts of the successive hits, then the miss
    };
    // Each hit becomes the selection from which the next click goes on, so "plain" steps through
    // 0, 6, 12, 21 and 32 and then misses. From caret 13 the hit at 12 already lies behind, which
    // leaves 21 and 32. Position 38 is the end of the text, where a backward search can reach
    // everything; "backwards whole" then passes over 12, because "alphabet" is longer than the
    // word.
    const Case cases[] = {
        {"plain", QStringLiteral("alpha"), false, false, false, false, 0, {0, 6, 12, 21, 32}},
        {"match case", QStringLiteral("alpha"), true, false, false, false, 0, {0, 12, 32}},
        {"whole word", QStringLiteral("alpha"), false, true, false, false, 0, {0, 6, 21, 32}},
        {"case and whole", QStringLiteral("alpha"), true, true, false, false, 0, {0, 32}},
        // "bet" inside "alphabet" does not begin a word; "beta" does.
        {"word start", QStringLiteral("bet"), false, false, true, false, 0, {27}},
        {"from the caret", QStringLiteral("alpha"), false, false, false, false, 13, {21, 32}},
        {"backwards", QStringLiteral("alpha"), true, false, false, true, 38, {32, 12, 0}},
        {"backwards whole", QStringLiteral("ALPHA"), false, true, false, true, 38, {32, 21, 6, 0}},
    };
    w_lib_notepad* sheet = open_sheet(greek);
    sheet->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(sheet, c.caret, c.caret);
        type_into(dialog->ddlb_find, c.search);
        set_checked(dialog->cbx_case, c.match_case);
        set_checked(dialog->cbx_whole, c.whole);
        set_checked(dialog->cbx_wordstart, c.word_start);
        set_checked(dialog->cbx_backwards, c.backwards);
        // The message log keeps growing from row to row, so the checks compare with the count at
        // this point and not with zero.
        const size_t messages = env.dialogs.messages.size();
        for (const long start : c.hits) {
            click(dialog->cb_findnext);
            // Adding the length in characters gives the right end position because these texts are
            // plain ASCII, one byte to a character.
            const long end = start + static_cast<long>(c.search.size());
            EXPECT_EQ(selection(sheet), std::make_pair(start, end));
        }
        EXPECT_EQ(env.dialogs.messages.size(), messages);
        // Kept to show that a miss leaves the last hit selected.
        const auto last = selection(sheet);
        click(dialog->cb_findnext);  // past the last hit: no new start at the other end
        // This has to be an ASSERT: back() below must not be called on an empty log.
        ASSERT_EQ(env.dialogs.messages.size(), messages + 1);
        EXPECT_EQ(env.dialogs.messages.back().title, QStringLiteral("Find Next"));
        EXPECT_EQ(env.dialogs.messages.back().text,
                  QStringLiteral("Cannot find text \"") + c.search + QStringLiteral("\""));
        EXPECT_EQ(selection(sheet), last);
        // The dialog stays open and the search is the shared one.
        EXPECT_EQ(w_find::instance(), dialog);
        // A click on Find Next copies the field and the options into the application object, even
        // when the search itself misses. The sheet's own Find Next reads them from there.
        EXPECT_EQ(gn_app().is_findstr, c.search);
        EXPECT_EQ(gn_app().ib_case, c.match_case);
        EXPECT_EQ(gn_app().ib_whole, c.whole);
        EXPECT_EQ(gn_app().ib_wordstart, c.word_start);
        EXPECT_EQ(gn_app().ib_backwards, c.backwards);
    }
}

// Only a space ends the search text; a tab or a line break is taken over as part of it. If the
// selection starts with a space, the part before it is empty, and an empty part does not replace
// the stored search.
TEST_F(find_test, the_selection_up_to_its_first_blank_becomes_the_search_text) {
    // "foo bar"@0, "x\ty"@8, " lead"@12.
    w_lib_notepad* sheet = open_sheet("foo bar\nx\ty\n lead\n");
    struct Case {
        const char* name;
        long anchor, caret;
        QString search;
    };
    const Case cases[] = {
        {"two words give the first", 0, 7, QStringLiteral("foo")},
        {"a tab stays", 8, 11, QStringLiteral("x\ty")},
        {"a line break stays", 4, 9, QStringLiteral("bar\nx")},
        {"a leading blank keeps the last search", 12, 17, QStringLiteral("last")},
        {"no selection keeps the last search", 2, 2, QStringLiteral("last")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, so that "last" in the expectations means the value was kept and
        // cannot be the result of an earlier row.
        gn_app().is_findstr = QStringLiteral("last");
        select(sheet, c.anchor, c.caret);
        sheet->ue_finddlg();
        w_find* dialog = w_find::instance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(gn_app().is_findstr, c.search);
        EXPECT_EQ(dialog->ddlb_find->currentText(), c.search);
        // The whole field text is selected, so the first key typed replaces it.
        EXPECT_EQ(dialog->ddlb_find->lineEdit()->selectedText(), c.search);
        EXPECT_TRUE(dialog->cb_findnext->isEnabled());
        EXPECT_TRUE(dialog->cb_findnext->isDefault());
        // Choosing Find also makes this sheet's editor the one the dialog acts on.
        EXPECT_EQ(gn_app().iuo_editor.data(), sheet->uo_editor);
        // The dialog has to be gone before the next row. One that is still open would keep the
        // text in its field, and the new search text would not show there.
        dialog->close();
        settle();
        EXPECT_EQ(w_find::instance(), nullptr);
    }
}

// The needle has to keep its full length of five on the way from the selection to the stored
// search and on into the search itself, without ending at the zero character.
TEST_F(find_test, a_selection_that_holds_a_zero_is_searched_for_whole) {
    // "ab<0>cd"@0 and @10; "ab" alone @6.
    const QByteArray text("ab\0cd abx ab\0cd\n", 17);
    // The zero is joined on as a QChar, so the expected string has a length of five.
    const QString hit = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    w_lib_notepad* sheet = open_sheet(text);
    select(sheet, 0, 5);
    sheet->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gn_app().is_findstr, hit);
    dialog->close();
    settle();
    // The search goes on from the selection 0 to 5. A needle cut off at its zero would be "ab" and
    // stop at 6, in "abx"; reaching 10 shows that all five characters were compared.
    sheet->ue_findnextdlg();  // the frame's Find Next
    EXPECT_EQ(selection(sheet), std::make_pair(10L, 15L));
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// With no earlier search to fall back on, a selection that begins with a blank leaves the field
// empty, and both buttons depend on the field holding text.
TEST_F(find_test, an_empty_field_disables_find_next_and_mark_all) {
    w_lib_notepad* sheet = open_sheet(greek);
    select(sheet, 5, 11);  // " Alpha": begins with a blank, and nothing was searched yet
    sheet->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gn_app().is_findstr, QString());
    EXPECT_EQ(dialog->ddlb_find->currentText(), QString());
    EXPECT_FALSE(dialog->cb_findnext->isEnabled());
    EXPECT_FALSE(dialog->cb_markall->isEnabled());
    EXPECT_FALSE(dialog->cbx_case->isChecked());

    // Real key events are used so that the buttons follow the field at each change: one character
    // enables them, and deleting it disables them again.
    QTest::keyClicks(dialog->ddlb_find->lineEdit(), QStringLiteral("b"));
    EXPECT_TRUE(dialog->cb_findnext->isEnabled());
    EXPECT_TRUE(dialog->cb_findnext->isDefault());
    EXPECT_TRUE(dialog->cb_markall->isEnabled());
    QTest::keyClick(dialog->ddlb_find->lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->cb_findnext->isEnabled());
    EXPECT_FALSE(dialog->cb_markall->isEnabled());
    // Enter does nothing while the field is empty.
    QTest::keyClick(dialog->ddlb_find->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(w_find::instance(), dialog);
}

// Enter in the field has the effect of a click on Find Next and leaves the dialog open. "beta"
// begins at 27 and has four characters, so the selection ends at 31.
TEST_F(find_test, enter_in_the_field_runs_find_next) {
    w_lib_notepad* sheet = open_sheet(greek);
    sheet->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("beta"));
    QTest::keyClick(dialog->ddlb_find->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(selection(sheet), std::make_pair(27L, 31L));
    EXPECT_EQ(w_find::instance(), dialog);
}

// Two things are shared by the sheets and behave differently: the search text with its options is
// used by Find Next in whichever sheet it is called, while the dialog's target changes only when
// the dialog is asked for.
TEST_F(find_test, find_next_from_the_sheet_repeats_the_last_search_in_that_sheet) {
    w_lib_notepad* first = open_sheet(greek);
    // Nothing searched yet: Find Next asks for the text instead of failing.
    first->ue_findnextdlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(gn_app().iuo_editor.data(), first->uo_editor);

    type_into(dialog->ddlb_find, QStringLiteral("ALPHA"));
    set_checked(dialog->cbx_case, true);
    click(dialog->cb_findnext);
    // With match case on, the hits at 0, 6 and 12 do not count, and the first "ALPHA" in capitals
    // is at 21.
    EXPECT_EQ(selection(first), std::make_pair(21L, 26L));
    click(dialog->cb_close);
    settle();
    EXPECT_EQ(w_find::instance(), nullptr);

    // Another sheet: Find Next there searches its own text with the shared search.
    w_lib_notepad* second = open_sheet("ALPHA alpha ALPHA\n");
    second->ue_findnextdlg();
    EXPECT_EQ(selection(second), std::make_pair(0L, 5L));
    // The lower-case word at 6 is passed over, so the match case option also outlives the dialog
    // that set it.
    second->ue_findnextdlg();
    EXPECT_EQ(selection(second), std::make_pair(12L, 17L));
    EXPECT_TRUE(env.dialogs.messages.empty());
    second->ue_findnextdlg();
    // The expected string holds title and text joined by a colon, and comparing the whole list
    // also proves that there was just one message.
    ASSERT_EQ(message_texts(),
              QStringList{QStringLiteral("Find Next: Cannot find text \"ALPHA\"")});
    EXPECT_EQ(selection(second), std::make_pair(12L, 17L));
    EXPECT_EQ(selection(first), std::make_pair(21L, 26L));
    EXPECT_EQ(w_find::instance(), nullptr);  // a miss opens no dialog
    // The dialogs' target stays where Find was chosen.
    EXPECT_EQ(gn_app().iuo_editor.data(), first->uo_editor);
}

// Mark All searches the entire text whatever the caret and the direction, puts a marker on each
// line with a hit, selects the first hit and reports the number of hits, not of lines.
TEST_F(find_test, mark_all_marks_every_line_with_a_hit_and_shows_the_count) {
    // Lines 1 and 3 hold "two" (line 3 twice); line 2 "twofold" only with whole word off.
    w_lib_notepad* sheet = open_sheet("one two\ntwofold\ntwo two\nfour\n");
    select(sheet, 30, 30);  // the caret and the direction play no part
    sheet->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("two"));
    set_checked(dialog->cbx_whole, true);
    set_checked(dialog->cbx_backwards, true);
    click(dialog->cb_markall);

    u_scilexer& editor = *sheet->uo_editor;
    // Takes a 0-based line, so marked(0) asks about the first line. Any marker on the line counts.
    const auto marked = [&](unsigned long line) {
        return editor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, line) != 0;
    };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(3));
    EXPECT_EQ(selection(sheet), std::make_pair(4L, 7L));  // the first hit
    // One hit on the first line and two on the third make three, although only two lines are
    // marked.
    EXPECT_EQ(dialog->st_message->text(), QStringLiteral("Number of items found: 3"));
    EXPECT_EQ(gn_app().is_findstr, QStringLiteral("two"));
    EXPECT_TRUE(gn_app().ib_whole);
    EXPECT_TRUE(gn_app().ib_backwards);
    EXPECT_TRUE(env.dialogs.messages.empty());

    // Without whole words "twofold" counts too; the earlier markers stay.
    set_checked(dialog->cbx_whole, false);
    // Counting starts anew with each click: the three whole words and the start of "twofold" make
    // four.
    click(dialog->cb_markall);
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(3));
    EXPECT_EQ(dialog->st_message->text(), QStringLiteral("Number of items found: 4"));

    // Nothing found: 0, and no message box.
    type_into(dialog->ddlb_find, QStringLiteral("seven"));
    click(dialog->cb_markall);
    EXPECT_EQ(dialog->st_message->text(), QStringLiteral("Number of items found: 0"));
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// Choosing Find in a second sheet while the dialog is open moves the target and changes the stored
// search text, but leaves the field and the options as the user set them.
TEST_F(find_test, one_dialog_acts_on_the_sheet_where_find_was_chosen_last) {
    w_lib_notepad* first = open_sheet("alpha one\n");
    w_lib_notepad* second = open_sheet("two alpha\n");
    first->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("alpha"));
    set_checked(dialog->cbx_case, true);

    select(second, 0, 3);  // "two"
    second->ue_finddlg();
    EXPECT_EQ(w_find::instance(), dialog);  // no second dialog, no refilling
    EXPECT_EQ(dialog->ddlb_find->currentText(), QStringLiteral("alpha"));
    EXPECT_TRUE(dialog->cbx_case->isChecked());
    // For the moment the stored text and the field differ: "two" came from the selection, "alpha"
    // is still in the field. The click on Find Next below searches for the field's text and stores
    // it, which settles the difference.
    EXPECT_EQ(gn_app().is_findstr, QStringLiteral("two"));
    int dialogs = 0;
    // allWidgets() also lists hidden widgets, so a second dialog that was created but not shown
    // would be counted as well.
    for (QWidget* widget : QApplication::allWidgets())
        dialogs += qobject_cast<w_find*>(widget) != nullptr ? 1 : 0;
    EXPECT_EQ(dialogs, 1);

    click(dialog->cb_findnext);
    // The search starts behind the selected "two" and finds "alpha" at 4. The first sheet has the
    // word at 0 and must stay untouched.
    EXPECT_EQ(selection(second), std::make_pair(4L, 9L));
    EXPECT_EQ(selection(first), std::make_pair(0L, 0L));
    EXPECT_EQ(gn_app().is_findstr, QStringLiteral("alpha"));
}

// Only a search stores the dialog's contents. The click on Find Next puts "beta" and the word
// start option in store; the edits made afterwards in each row are followed by closing alone and
// must leave no trace.
TEST_F(find_test, closing_stores_nothing_and_the_next_opening_shows_the_stored_search) {
    w_lib_notepad* sheet = open_sheet(greek);
    sheet->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("beta"));
    set_checked(dialog->cbx_wordstart, true);
    click(dialog->cb_findnext);
    click(dialog->cb_close);
    settle();

    struct Case {
        const char* name;
        std::function<void(w_find*)> close;
    };
    // Each row leaves the dialog by another route. The dialog is passed in as an argument because
    // every row works on a newly opened one.
    const Case cases[] = {
        {"close box", [](w_find* d) { d->close(); }},
        {"Esc", [](w_find* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"Close", [](w_find* d) { QTest::mouseClick(d->cb_close, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the selection, which the search had left on "beta". Without this the field could
        // be filled from the sheet, and the check would say nothing about the stored text.
        select(sheet, 0, 0);
        sheet->ue_finddlg();
        dialog = w_find::instance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ddlb_find->currentText(), QStringLiteral("beta"));
        EXPECT_TRUE(dialog->cbx_wordstart->isChecked());
        EXPECT_FALSE(dialog->cbx_case->isChecked());
        // The list of a new dialog holds the current search text only.
        EXPECT_EQ(dialog->ddlb_find->count(), 1);
        // The text and both options are changed away from their stored values, so anything saved
        // on closing would show up in the checks below.
        type_into(dialog->ddlb_find, QStringLiteral("gamma"));
        set_checked(dialog->cbx_case, true);
        set_checked(dialog->cbx_wordstart, false);
        c.close(dialog);
        settle();
        EXPECT_EQ(w_find::instance(), nullptr);
        EXPECT_EQ(gn_app().is_findstr, QStringLiteral("beta"));
        EXPECT_FALSE(gn_app().ib_case);
        EXPECT_TRUE(gn_app().ib_wordstart);
    }
}

// The dialog outlives its target sheet. It must then disable its buttons and must not turn to
// another open sheet by itself.
TEST_F(find_test, the_buttons_are_disabled_once_the_target_sheet_has_closed) {
    w_lib_notepad* first = open_sheet(greek);
    w_lib_notepad* second = open_sheet(greek);
    first->ue_finddlg();
    w_find* dialog = w_find::instance();
    ASSERT_NE(dialog, nullptr);
    type_into(dialog->ddlb_find, QStringLiteral("alpha"));
    EXPECT_TRUE(dialog->cb_findnext->isEnabled());

    // A QPointer becomes null when its object is destroyed, so it tells a sheet that is really
    // gone from one that is only hidden.
    QPointer<w_lib_notepad> gone(first);
    close_sheet(first);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(gn_app().iuo_editor.isNull());
    ASSERT_EQ(w_find::instance(), dialog);
    EXPECT_FALSE(dialog->cb_findnext->isEnabled());
    EXPECT_FALSE(dialog->cb_markall->isEnabled());
    // Both ways of starting a search are tried without a target: no message may appear, and the
    // selection of the other sheet must not move.
    QTest::keyClick(dialog->ddlb_find->lineEdit(), Qt::Key_Return);
    click(dialog->cb_markall);
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(selection(second), std::make_pair(0L, 0L));

    // Find in another sheet gives the dialog a target again.
    second->ue_finddlg();
    EXPECT_EQ(w_find::instance(), dialog);
    // The field still holds "alpha", so a new target is all the buttons need to be enabled again.
    EXPECT_TRUE(dialog->cb_findnext->isEnabled());
    EXPECT_TRUE(dialog->cb_markall->isEnabled());
    click(dialog->cb_findnext);
    EXPECT_EQ(selection(second), std::make_pair(0L, 5L));
}

}  // namespace
}  // namespace tarnvik::test
