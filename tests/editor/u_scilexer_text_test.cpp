/*
 * Drives text into and out of one editor supplied by the fixture: loading, selecting, typing, the
 * clipboard, undo and replace all. Text crosses the interface as QString but lives in the document
 * as UTF-8, and two ways of counting meet here: of_gotopos and of_gotoline count from one, while
 * of_selecttext, caret() and anchor() use byte offsets from zero. Cases usually load their own
 * text first, and call of_setnotmodified where the undo history must start empty. Counters for
 * change notices are attached or reset after such preparation, so they see just the step under
 * test.
 */
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "change_notices.h"
#include "editor/u_scilexer.h"
#include "u_scilexer_harness.h"

namespace tarnvik {

namespace {

using Sci = QsciScintillaBase;

// Adds typing to the shared harness, from which the tests take the editor, the message helper and
// the caret and anchor positions.
class u_scilexer_text : public test::u_scilexer_harness {
protected:
    // Types a text as key presses that carry it, the way a keyboard layout
    // with these characters delivers them.
    void type(const QString& text) {
        // Sends one press and release per UTF-16 unit. That is a whole character for the euro, the
        // low quote and the no-break space; a character beyond U+FFFF would arrive as two halves.
        for (const QChar c : text) {
            // The key code is 0, so the character can only come from the event's text. sendEvent
            // delivers at once and takes no ownership, which is why the events can live on the
            // stack.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor_, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor_, &release);
        }
    }
};

// A text of `lines` lines, each with the name "ll_count" once, behind four
// bytes, as in "x = ll_count + 17".
QString counted_lines(int lines) {
    // For 2 lines this gives "x = ll_count + 0" and "x = ll_count + 1", each with a line end, so
    // the document also has an empty last line.
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("x = ll_count + %1\n").arg(n);
    return text;
}

const QChar zero(0);
// Each of the three is a single QChar but takes more bytes in UTF-8: 3 for the euro, 3 for the low
// quote and 2 for the no-break space. Code that mixed up characters and bytes would cut them.
const QString euro = QStringLiteral("\u20AC");
const QString low_quote = QStringLiteral("\u201E");
const QString nbsp = QStringLiteral("\u00A0");

}  // namespace

TEST_F(u_scilexer_text, gives_back_every_text_it_was_given_with_utf8_byte_lengths) {
    struct Case {
        QString text;
        int32_t bytes;  // its length in UTF-8
    };
    // The mixed row has 1 + 3 + 3 + 2 bytes up to the no-break space and 9 for the rest, where CR
    // and LF count one each, 18 in all. In the last row the zero counts like any other byte: 6 + 1
    // + 5 = 12.
    const Case cases[] = {
        {QString(), 0},
        {euro, 3},
        {low_quote, 3},
        {nbsp, 2},
        {QStringLiteral("a") + euro + low_quote + nbsp + QStringLiteral("z\r\nline 2"),
         1 + 3 + 3 + 2 + 9},
        // a zero character inside the text does not cut it short
        {QStringLiteral("before") + QChar(0) + QStringLiteral("after"), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        editor_->of_settext(c.text);
        EXPECT_EQ(editor_->of_gettextlength(), c.bytes);
        EXPECT_EQ(editor_->of_gettext(), c.text);
        // The same text is set again by the other setter, over the one already there, and must
        // read back the same.
        editor_->of_settextw(c.text);
        EXPECT_EQ(editor_->of_gettext(), c.text);
    }
    // The checks above read the document and not the screen, so they would not notice if loading
    // had left painting switched off.
    EXPECT_TRUE(editor_->updatesEnabled());

    // Replacing a text that holds a zero is one step to undo.
    editor_->of_settext(QStringLiteral("old"));
    // Empties the undo history, so that the next of_settext is the one thing there is to undo. A
    // single undo must then bring back "old" and not stop halfway, for instance at an empty text.
    editor_->of_setnotmodified();
    editor_->of_settext(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    editor_->of_undo();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("old"));
}

TEST_F(u_scilexer_text, keeps_the_encoding_mode_while_the_document_stays_utf8) {
    const text_encoding modes[] = {text_encoding::ansi, text_encoding::utf8, text_encoding::utf16le,
                                   text_encoding::utf16be};
    for (const auto mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        editor_->of_setencoding(mode);
        EXPECT_EQ(editor_->of_getencoding(), mode);
        // 65001 is the code page number of UTF-8. The mode is only remembered by the component and
        // does not change how the document stores its text.
        EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 65001);
    }
    // Setting a text returns to the ANSI mode, in the same code page.
    editor_->of_setencoding(text_encoding::utf8);
    // The mode was UTF-8 just before, so the ANSI mode found afterwards was set by this call.
    editor_->of_settext(euro);
    EXPECT_EQ(editor_->of_getencoding(), text_encoding::ansi);
    EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 65001);
    // A UTF-8 text leaves the ANSI mode for UTF-8; any other mode stays.
    editor_->of_settextw(euro);
    // The preceding of_settext had left the ANSI mode, the one mode that of_settextw is expected
    // to change.
    EXPECT_EQ(editor_->of_getencoding(), text_encoding::utf8);
    editor_->of_setencoding(text_encoding::utf16be);
    editor_->of_settextw(euro);
    EXPECT_EQ(editor_->of_getencoding(), text_encoding::utf16be);
    EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 65001);
}

TEST_F(u_scilexer_text, counts_caret_lines_and_columns_from_one) {
    editor_->of_settext(QStringLiteral("\tx\nsecond"));
    editor_->of_gotopos(1);
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(editor_->of_getcurrentline(), 1);
    EXPECT_EQ(editor_->of_getcurrentcolumn(), 1);
    editor_->of_gotopos(2);  // behind the tab, with tab width 3
    // Columns count screen cells, not characters: the tab fills cells 1 to 3, so the caret behind
    // it is in column 4.
    EXPECT_EQ(editor_->of_getcurrentcolumn(), 4);
    editor_->of_gotoline(2);
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(editor_->of_getcurrentline(), 2);
    EXPECT_EQ(editor_->of_getcurrentcolumn(), 1);
    editor_->of_gotoline(1);
    EXPECT_EQ(caret(), 0);
}

TEST_F(u_scilexer_text, selects_and_reads_byte_ranges) {
    editor_->of_settext(QStringLiteral("0123456789"));
    EXPECT_EQ(editor_->of_getselectedlength(), 0);
    EXPECT_EQ(editor_->of_getselectedtext(), QString());
    EXPECT_FALSE(editor_->of_cancopy());

    // A length of 0 selects nothing and just places the caret, with the anchor at the same offset.
    editor_->of_selecttext(5, 0);
    EXPECT_EQ(anchor(), 5);
    EXPECT_EQ(caret(), 5);
    // The caret goes to the far end: start 5 plus length 3 gives 8, and the bytes 5, 6 and 7 are
    // selected.
    editor_->of_selecttext(5, 3);
    EXPECT_EQ(anchor(), 5);
    EXPECT_EQ(caret(), 8);
    EXPECT_EQ(editor_->of_getselectedlength(), 3);
    EXPECT_EQ(editor_->of_getselectedtext(), QStringLiteral("567"));
    EXPECT_TRUE(editor_->of_cancopy());

    // Positions and lengths count UTF-8 bytes.
    editor_->of_settext(QStringLiteral("a") + euro + QStringLiteral("b"));
    // The euro takes bytes 1 to 3, so start 1 and length 3 cover exactly this one character.
    editor_->of_selecttext(1, 3);
    EXPECT_EQ(editor_->of_getselectedtext(), euro);
    EXPECT_EQ(editor_->of_getselectedlength(), 3);
}

TEST_F(u_scilexer_text, reads_a_rectangular_selection_whole) {
    // A rectangle copies a line end per line, here CR LF for each LF of the
    // text: more bytes than its start and end span, which the buffer must
    // still hold.
    send(Sci::SCI_SETEOLMODE, Sci::SC_EOL_CRLF);
    // The end-of-line mode governs line ends that are added later; those in the given text stay
    // LF, so "cd" starts at byte 3 and "ef" at 6.
    editor_->of_settext(QStringLiteral("ab\ncd\nef"));
    send(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 0);
    send(Sci::SCI_SETRECTANGULARSELECTIONCARET, 7);  // line 3, column 1
    ASSERT_EQ(send(Sci::SCI_SELECTIONISRECTANGLE), 1);
    // The length is the plain span from 0 to 7, while the text read next has three rows of one
    // letter plus CR LF, 9 bytes. A buffer sized by this length would be 2 bytes short, even
    // before a closing zero.
    EXPECT_EQ(editor_->of_getselectedlength(), 7);
    EXPECT_EQ(editor_->of_getselectedtext(), QStringLiteral("a\r\nc\r\ne\r\n"));
}

TEST_F(u_scilexer_text, inserts_at_the_caret_and_replaces_the_selection) {
    editor_->of_settext(QStringLiteral("ac"));
    // Position 2 is byte 1, between "a" and "c".
    editor_->of_gotopos(2);
    editor_->of_inserttext(euro);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("a") + euro + QStringLiteral("c"));
    EXPECT_EQ(caret(), 1);  // in front of the inserted text

    editor_->of_settext(QStringLiteral("one two"));
    // Four bytes take the blank along with "one", which leaves "two" and the caret at 0 for the
    // replacements that follow.
    editor_->of_selecttext(0, 4);
    editor_->of_replaceselectedtext(QString());
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("two"));
    editor_->of_replaceselectedtext(QString());  // nothing selected: nothing changes
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("two"));
    // With nothing selected a replacement is an insertion at the caret. Unlike of_inserttext it
    // moves the caret behind the new text, here by the 3 bytes of the low quote.
    editor_->of_replaceselectedtext(low_quote);
    EXPECT_EQ(editor_->of_gettext(), low_quote + QStringLiteral("two"));
    EXPECT_EQ(caret(), 3);  // behind the inserted text
}

TEST_F(u_scilexer_text, a_loaded_text_is_unmodified_with_nothing_to_undo) {
    editor_->of_settext(QStringLiteral("first"));
    // Marks the text as saved and also drops the history, which is why neither undo nor redo is
    // possible afterwards.
    editor_->of_setnotmodified();
    EXPECT_FALSE(editor_->of_ismodified());
    EXPECT_FALSE(editor_->of_canundo());
    EXPECT_FALSE(editor_->of_canredo());

    // Position 6 is behind the fifth and last letter.
    editor_->of_gotopos(6);
    type(QStringLiteral("!"));
    EXPECT_TRUE(editor_->of_ismodified());
    EXPECT_TRUE(editor_->of_canundo());
    editor_->of_undo();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("first"));
    // Undo has led back to the state marked as saved, so the text counts as unmodified again
    // although it was edited in between.
    EXPECT_FALSE(editor_->of_ismodified());
    EXPECT_TRUE(editor_->of_canredo());
    editor_->of_redo();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("first!"));
}

TEST_F(u_scilexer_text, typed_special_characters_arrive_whole) {
    editor_->of_settext(QString());
    const QString typed = euro + low_quote + nbsp + QStringLiteral("x");
    type(typed);
    EXPECT_EQ(editor_->of_gettext(), typed);
    EXPECT_EQ(editor_->of_gettextlength(), 3 + 3 + 2 + 1);
    // Backspace must take whole characters: the "x" and then both bytes of the no-break space,
    // from 9 bytes to 8 to 6. Going byte by byte would leave half a character behind.
    QTest::keyClick(editor_, Qt::Key_Backspace);
    QTest::keyClick(editor_, Qt::Key_Backspace);
    EXPECT_EQ(editor_->of_gettext(), euro + low_quote);
}

TEST_F(u_scilexer_text, copies_cuts_and_pastes_special_characters_through_the_clipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString special = euro + low_quote + nbsp;
    editor_->of_settext(QStringLiteral("<") + special + QStringLiteral(">"));
    // The length is that of the three characters in bytes, 3 + 3 + 2, starting behind the "<".
    editor_->of_selecttext(1, 8);
    EXPECT_EQ(editor_->of_getselectedtext(), special);
    editor_->of_copy();
    EXPECT_EQ(clipboard->text(), special);

    // Relies on copying having left the selection in place.
    editor_->of_cut();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("<>"));
    EXPECT_EQ(clipboard->text(), special);

    // The clipboard is filled from outside the editor, in another order than before, so the pasted
    // text cannot be a leftover of the cut.
    clipboard->setText(nbsp + euro);
    editor_->of_gotopos(3);
    EXPECT_TRUE(editor_->of_canpaste());
    editor_->of_paste();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("<>") + nbsp + euro);

    editor_->of_emptyclipboard();
    EXPECT_TRUE(clipboard->text().isEmpty());
}

TEST_F(u_scilexer_text, select_all_clear_and_delete) {
    editor_->of_settext(QStringLiteral("one two"));
    editor_->of_selectall();
    EXPECT_EQ(editor_->of_getselectedtext(), QStringLiteral("one two"));

    editor_->of_gotopos(1);
    editor_->of_delete();  // nothing selected: not a forward delete
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("one two"));
    // Bytes 3 to 6 are the blank and "two".
    editor_->of_selecttext(3, 4);
    editor_->of_delete();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("one"));
    EXPECT_EQ(caret(), 3);

    editor_->of_selecttext(0, 1);
    editor_->of_clear();  // the whole text, not only the selection
    EXPECT_EQ(editor_->of_gettext(), QString());
}

TEST_F(u_scilexer_text, switches_overtype_on_and_off) {
    editor_->of_setovertype(true);
    EXPECT_TRUE(editor_->of_isovertype());
    // The mode is switched on before the text is loaded and has to outlast the loading. The "X"
    // then takes the place of "a" instead of pushing it along.
    editor_->of_settext(QStringLiteral("abc"));
    editor_->of_gotopos(1);
    type(QStringLiteral("X"));
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("Xbc"));
    editor_->of_setovertype(false);
    EXPECT_FALSE(editor_->of_isovertype());
}

TEST_F(u_scilexer_text, changes_the_case_of_the_selection) {
    struct Case {
        int16_t which;
        QString selected, expected;
        // True for 1, upper case, and 2, lower case. Other values must return 0 and leave both
        // text and selection alone.
        bool replaced;
    };
    const Case cases[] = {
        {1, QStringLiteral("Select x"), QStringLiteral("SELECT X"), true},
        {2, QStringLiteral("Select x"), QStringLiteral("select x"), true},
        {1, QStringLiteral("\u00E9t\u00E9 ") + euro, QStringLiteral("\u00C9T\u00C9 ") + euro, true},
        {2, QStringLiteral("\u00C9COLE"), QStringLiteral("\u00E9cole"), true},
        {0, QStringLiteral("Select x"), QStringLiteral("Select x"), false},  // no such case
        {3, QStringLiteral("Select x"), QStringLiteral("Select x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        // The brackets stand outside the selection and show whether the change spills over its
        // edges.
        editor_->of_settext(QStringLiteral("[") + c.selected + QStringLiteral("]"));
        // Selections are measured in bytes: the row with the accented letters and the euro has 5
        // characters but 2 + 1 + 2 + 1 + 3 = 9 bytes.
        const auto bytes = static_cast<int32_t>(c.selected.toUtf8().size());
        editor_->of_selecttext(1, bytes);
        const int32_t result = editor_->of_changecase(c.which);
        EXPECT_EQ(editor_->of_gettext(), QStringLiteral("[") + c.expected + QStringLiteral("]"));
        if (c.replaced) {
            EXPECT_EQ(editor_->of_getselectedlength(), 0);
            // The caret ends behind the replaced text and before the closing bracket, for that
            // same row at 1 + 9 = 10.
            EXPECT_EQ(caret(), 1 + c.expected.toUtf8().size());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(editor_->of_getselectedlength(), bytes);
        }
    }
    // Nothing selected: the empty selection is replaced by the empty text.
    editor_->of_settext(QStringLiteral("abc"));
    editor_->of_gotopos(2);
    editor_->of_changecase(1);
    editor_->of_wordcap();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("abc"));
}

TEST_F(u_scilexer_text, capitalises_every_word_of_the_selection) {
    struct Case {
        QString selected, expected;
    };
    // A word begins after a blank, comma, hyphen, apostrophe or underscore, and the rest of it is
    // lowered. A digit belongs to the word, so "4TH" becomes "4th" with no capital after the 4.
    // Separators, the double blank among them, are kept.
    const Case cases[] = {
        {QStringLiteral("hello WORLD"), QStringLiteral("Hello World")},
        {QStringLiteral("one,two-THREE  four"), QStringLiteral("One,Two-Three  Four")},
        {QStringLiteral("\u00E9COLE d'\u00C9T\u00C9"),
         QStringLiteral("\u00C9cole D'\u00C9t\u00E9")},
        {QStringLiteral("4TH of_july"), QStringLiteral("4th Of_July")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        editor_->of_settext(c.selected);
        editor_->of_selectall();
        editor_->of_wordcap();
        EXPECT_EQ(editor_->of_gettext(), c.expected);
    }
}

TEST_F(u_scilexer_text, undo_and_redo_of_a_large_replace_all_are_one_quiet_step_each) {
    // Every way the user undoes and redoes: the operations the menus call,
    // and the component's own keys.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m) {
        // Captures by value, because the returned function is called long after the parameters of
        // the outer one are gone.
        return [k, m](u_scilexer& e) { QTest::keyClick(&e, k, m); };
    };
    struct Case {
        const char* name;
        std::function<void(u_scilexer&)> undo, redo;
    };
    const Case cases[] = {
        {"of_undo, of_redo", [](u_scilexer& e) { e.of_undo(); },
         [](u_scilexer& e) { e.of_redo(); }},
        {"Ctrl+Z, Ctrl+Y", key(Qt::Key_Z, Qt::ControlModifier),
         key(Qt::Key_Y, Qt::ControlModifier)},
        {"Alt+Backspace, Alt+Shift+Backspace", key(Qt::Key_Backspace, Qt::AltModifier),
         key(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier)},
    };
    constexpr int hits = 1000;
    const QString original = counted_lines(hits);
    // Works on a copy, since QString::replace changes the string it is called on.
    const QString replaced =
        QString(original).replace(QStringLiteral("ll_count"), QStringLiteral("ll_rows"));
    // Undo leaves the caret behind the last change it takes back (the first
    // hit, "x = ll_count"), redo behind the last one it makes again (the
    // last hit's "ll_rows").
    const long after_undo = 4 + 8;
    // The caret is a byte offset, so the search runs over the UTF-8 form; 7 is the length of
    // "ll_rows". The replaced text has 17890 bytes, its last hit starts at 17876, and the caret
    // ends at 17883.
    const long after_redo = replaced.toUtf8().lastIndexOf("ll_rows") + 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor_->of_settext(original);
        editor_->of_setnotmodified();
        ASSERT_EQ(editor_->of_replaceall(QStringLiteral("ll_count"), QStringLiteral("ll_rows"),
                                         false, false, false),
                  hits);
        // The counters and the signal spy are attached after the replace, so they record only what
        // undo and redo send out.
        test::change_notices notices(*editor_);
        QSignalSpy savepoint(editor_, &u_scilexer::savepoint_changed);

        c.undo(*editor_);
        // No notice per single change may get through, although 1000 places change in this step.
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, 1);  // the owner still hears of the change, once
        EXPECT_EQ(editor_->of_gettext(), original);
        EXPECT_FALSE(editor_->of_canundo());  // the whole replace was one step
        EXPECT_TRUE(editor_->of_canredo());
        EXPECT_FALSE(editor_->of_ismodified());
        // An assertion rather than an expectation, because takeFirst() on an empty list is not
        // allowed. Taking the entry out also lets the redo below count from zero.
        ASSERT_EQ(savepoint.count(), 1);
        EXPECT_EQ(savepoint.takeFirst().at(0).toBool(), true);
        EXPECT_EQ(caret(), after_undo);
        EXPECT_EQ(anchor(), after_undo);

        notices.reset();
        c.redo(*editor_);
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, 1);
        EXPECT_EQ(editor_->of_gettext(), replaced);
        EXPECT_TRUE(editor_->of_canundo());
        EXPECT_FALSE(editor_->of_canredo());
        EXPECT_TRUE(editor_->of_ismodified());
        ASSERT_EQ(savepoint.count(), 1);
        EXPECT_EQ(savepoint.takeFirst().at(0).toBool(), false);
        EXPECT_EQ(caret(), after_redo);

        // The notices are back on for the next edit.
        EXPECT_EQ(send(Sci::SCI_GETMODEVENTMASK), Sci::SC_MODEVENTMASKALL);
        // Discards what redo was counted with. One typed character may cause several notices,
        // which is why the checks below ask for more than zero instead of an exact number.
        notices.reset();
        type(QStringLiteral("!"));
        EXPECT_GT(notices.modified, 0);
        EXPECT_GT(notices.changed, 0);
    }
}

TEST_F(u_scilexer_text, undo_and_redo_with_nothing_to_take_back_say_nothing) {
    editor_->of_settext(QStringLiteral("kept"));
    editor_->of_setnotmodified();
    // Attached after the loading, which would otherwise be counted as a change.
    test::change_notices notices(*editor_);
    editor_->of_undo();
    editor_->of_redo();
    QTest::keyClick(editor_, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(notices.modified, 0);
    EXPECT_EQ(notices.changed, 0);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("kept"));
    EXPECT_FALSE(editor_->of_ismodified());

    // A read-only text keeps its history and changes nothing.
    editor_->of_gotopos(5);
    // Gives the history one step, so that undo has something to take back and only the read-only
    // state can stop it.
    type(QStringLiteral("!"));
    send(Sci::SCI_SETREADONLY, 1);
    // Drops the counts from typing the "!".
    notices.reset();
    editor_->of_undo();
    QTest::keyClick(editor_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notices.changed, 0);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("kept!"));
    send(Sci::SCI_SETREADONLY, 0);
}

TEST_F(u_scilexer_text, replace_all_tells_the_owner_once_that_the_text_changed) {
    struct Case {
        const char* name;
        QString find;
        int changed;
    };
    const Case cases[] = {{"hits", QStringLiteral("ll_count"), 1},
                          {"none", QStringLiteral("zz"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor_->of_settext(counted_lines(50));
        test::change_notices notices(*editor_);
        // 50 hits must add up to one notice of change, and a search without hits must give none,
        // so the owner is not told of a change that never happened.
        editor_->of_replaceall(c.find, QStringLiteral("n"), false, false, false);
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, c.changed);
    }
}

TEST_F(u_scilexer_text, a_zero_character_stays_in_selected_and_replacing_text) {
    // "ab<0>cd ef": the selection runs over the zero, or starts or is one.
    struct Case {
        const char* name;
        int32_t start, length;
        QString selected;
    };
    const QString text = QStringLiteral("ab") + zero + QStringLiteral("cd ef");
    // The text takes 8 bytes with the zero at offset 2. Start 2 and length 3 therefore give the
    // zero and "cd", and length 1 gives the zero alone.
    const Case cases[] = {
        {"over it", 0, 5, QStringLiteral("ab") + zero + QStringLiteral("cd")},
        {"from it", 2, 3, zero + QStringLiteral("cd")},
        {"only it", 2, 1, QString(zero)},
        {"all", 0, 8, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor_->of_settext(text);
        editor_->of_selecttext(c.start, c.length);
        EXPECT_EQ(editor_->of_getselectedtext(), c.selected);
    }

    // A replacement that holds a zero goes in whole, caret behind it, as one
    // step to undo.
    editor_->of_settext(QStringLiteral("one two"));
    // Clears the history, so that after a single undo nothing may be left to undo.
    editor_->of_setnotmodified();
    editor_->of_selecttext(0, 3);
    // The second zero stands at the very end, so the length must be handed along; reading up to a
    // zero would keep just the "x". The caret sum below is 1 + 1 + 3 + 1 = 6 bytes.
    const QString replacement = QStringLiteral("x") + zero + euro + zero;
    editor_->of_replaceselectedtext(replacement);
    EXPECT_EQ(editor_->of_gettext(), replacement + QStringLiteral(" two"));
    EXPECT_EQ(caret(), 1 + 1 + 3 + 1);
    EXPECT_EQ(anchor(), caret());
    editor_->of_undo();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("one two"));
    EXPECT_FALSE(editor_->of_canundo());

    // The case commands read and write the selection: nothing after the
    // zero is lost.
    editor_->of_settext(QStringLiteral("[") + text + QStringLiteral("]"));
    // Selects the 8 bytes between the brackets. Changing the case keeps the length, so the same
    // range fits again for of_wordcap.
    editor_->of_selecttext(1, 8);
    editor_->of_changecase(1);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("[AB") + zero + QStringLiteral("CD EF]"));
    editor_->of_selecttext(1, 8);
    // The zero separates words just as a blank does, so the "C" behind it keeps its capital.
    editor_->of_wordcap();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("[Ab") + zero + QStringLiteral("Cd Ef]"));
}

TEST_F(u_scilexer_text, search_and_replace_all_match_a_text_that_holds_a_zero) {
    const QString hit = QStringLiteral("ab") + zero + QStringLiteral("cd");
    // The text without the zero, "ab", stands first; only the whole text is a hit.
    editor_->of_settext(QStringLiteral("abx ") + hit + QStringLiteral(" ab ") + hit);
    // Starts the search at the very beginning, before "abx". A search term cut off at its zero
    // would be "ab" and would be found there, at byte 0, instead of at 4.
    editor_->of_gotopos(1);
    ASSERT_TRUE(editor_->of_find(hit, false, false, false, false));
    EXPECT_EQ(editor_->of_getselectedtext(), hit);
    EXPECT_EQ(send(Sci::SCI_GETSELECTIONSTART), 4);
    // The end is exclusive: the hit takes the 5 bytes 4 to 8.
    EXPECT_TRUE(editor_->of_rangematches(4, 9, hit, false, false, false));
    // The text holds "ab" four times but the whole term twice, so a result of 4 would mean the
    // term was cut at the zero. The replacement carries a zero at its end, which must arrive as
    // well.
    EXPECT_EQ(editor_->of_replaceall(hit, QStringLiteral("y") + zero, false, false, false), 2);
    EXPECT_EQ(editor_->of_gettext(),
              QStringLiteral("abx y") + zero + QStringLiteral(" ab y") + zero);
}

}  // namespace tarnvik
