#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "editor/u_scilexer.h"
#include "u_scilexer_harness.h"

namespace tarnvik {

namespace {

using Sci = QsciScintillaBase;

class u_scilexer_text : public test::u_scilexer_harness {
protected:
    // Types a text as key presses that carry it, the way a keyboard layout
    // with these characters delivers them.
    void type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor_, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor_, &release);
        }
    }
};

const QString euro = QStringLiteral("\u20AC");
const QString low_quote = QStringLiteral("\u201E");
const QString nbsp = QStringLiteral("\u00A0");

}  // namespace

TEST_F(u_scilexer_text, gives_back_every_text_it_was_given_with_utf8_byte_lengths) {
    struct Case {
        QString text;
        int32_t bytes;  // its length in UTF-8
    };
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
        editor_->of_settextw(c.text);
        EXPECT_EQ(editor_->of_gettext(), c.text);
    }
    EXPECT_TRUE(editor_->updatesEnabled());

    // Replacing a text that holds a zero is one step to undo.
    editor_->of_settext(QStringLiteral("old"));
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
        EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 65001);
    }
    // Setting a text returns to the ANSI mode, in the same code page.
    editor_->of_setencoding(text_encoding::utf8);
    editor_->of_settext(euro);
    EXPECT_EQ(editor_->of_getencoding(), text_encoding::ansi);
    EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 65001);
    // A UTF-8 text leaves the ANSI mode for UTF-8; any other mode stays.
    editor_->of_settextw(euro);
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

    editor_->of_selecttext(5, 0);
    EXPECT_EQ(anchor(), 5);
    EXPECT_EQ(caret(), 5);
    editor_->of_selecttext(5, 3);
    EXPECT_EQ(anchor(), 5);
    EXPECT_EQ(caret(), 8);
    EXPECT_EQ(editor_->of_getselectedlength(), 3);
    EXPECT_EQ(editor_->of_getselectedtext(), QStringLiteral("567"));
    EXPECT_TRUE(editor_->of_cancopy());

    // Positions and lengths count UTF-8 bytes.
    editor_->of_settext(QStringLiteral("a") + euro + QStringLiteral("b"));
    editor_->of_selecttext(1, 3);
    EXPECT_EQ(editor_->of_getselectedtext(), euro);
    EXPECT_EQ(editor_->of_getselectedlength(), 3);
}

TEST_F(u_scilexer_text, reads_a_rectangular_selection_whole) {
    // A rectangle copies a line end per line, here CR LF for each LF of the
    // text: more bytes than its start and end span, which the buffer must
    // still hold.
    send(Sci::SCI_SETEOLMODE, Sci::SC_EOL_CRLF);
    editor_->of_settext(QStringLiteral("ab\ncd\nef"));
    send(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 0);
    send(Sci::SCI_SETRECTANGULARSELECTIONCARET, 7);  // line 3, column 1
    ASSERT_EQ(send(Sci::SCI_SELECTIONISRECTANGLE), 1);
    EXPECT_EQ(editor_->of_getselectedlength(), 7);
    EXPECT_EQ(editor_->of_getselectedtext(), QStringLiteral("a\r\nc\r\ne\r\n"));
}

TEST_F(u_scilexer_text, inserts_at_the_caret_and_replaces_the_selection) {
    editor_->of_settext(QStringLiteral("ac"));
    editor_->of_gotopos(2);
    editor_->of_inserttext(euro);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("a") + euro + QStringLiteral("c"));
    EXPECT_EQ(caret(), 1);  // in front of the inserted text

    editor_->of_settext(QStringLiteral("one two"));
    editor_->of_selecttext(0, 4);
    editor_->of_replaceselectedtext(QString());
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("two"));
    editor_->of_replaceselectedtext(QString());  // nothing selected: nothing changes
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("two"));
    editor_->of_replaceselectedtext(low_quote);
    EXPECT_EQ(editor_->of_gettext(), low_quote + QStringLiteral("two"));
    EXPECT_EQ(caret(), 3);  // behind the inserted text
}

TEST_F(u_scilexer_text, a_loaded_text_is_unmodified_with_nothing_to_undo) {
    editor_->of_settext(QStringLiteral("first"));
    editor_->of_setnotmodified();
    EXPECT_FALSE(editor_->of_ismodified());
    EXPECT_FALSE(editor_->of_canundo());
    EXPECT_FALSE(editor_->of_canredo());

    editor_->of_gotopos(6);
    type(QStringLiteral("!"));
    EXPECT_TRUE(editor_->of_ismodified());
    EXPECT_TRUE(editor_->of_canundo());
    editor_->of_undo();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("first"));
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
    QTest::keyClick(editor_, Qt::Key_Backspace);
    QTest::keyClick(editor_, Qt::Key_Backspace);
    EXPECT_EQ(editor_->of_gettext(), euro + low_quote);
}

TEST_F(u_scilexer_text, copies_cuts_and_pastes_special_characters_through_the_clipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString special = euro + low_quote + nbsp;
    editor_->of_settext(QStringLiteral("<") + special + QStringLiteral(">"));
    editor_->of_selecttext(1, 8);
    EXPECT_EQ(editor_->of_getselectedtext(), special);
    editor_->of_copy();
    EXPECT_EQ(clipboard->text(), special);

    editor_->of_cut();
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("<>"));
    EXPECT_EQ(clipboard->text(), special);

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
        editor_->of_settext(QStringLiteral("[") + c.selected + QStringLiteral("]"));
        const auto bytes = static_cast<int32_t>(c.selected.toUtf8().size());
        editor_->of_selecttext(1, bytes);
        const int32_t result = editor_->of_changecase(c.which);
        EXPECT_EQ(editor_->of_gettext(), QStringLiteral("[") + c.expected + QStringLiteral("]"));
        if (c.replaced) {
            EXPECT_EQ(editor_->of_getselectedlength(), 0);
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

}  // namespace tarnvik
