/*
 * Fills a rich-text control with RTF or plain text and reads it back as RTF, as plain text or as
 * the character format at a position. RTF that comes out is parsed again with rtf_read, so content
 * can be compared apart from how it is spelled. The tests also look at what a fill leaves behind:
 * the count it returns, the caret, the modified flag, the undo steps and the signals sent. Some
 * start from a window whose control has no edit yet; there the text waits in is_rtf_initial_paste
 * until constructor() makes the edit and shows it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <memory>
#include <optional>

#include "controls/rte_on_window.h"
#include "controls/ucst_ms_rte.h"
#include "runtime/rtf_text.h"
#include "support/settle.h"

namespace tarnvik {
namespace {

using band = ucst_ms_rte::band;

// A colour is one integer with red in the lowest byte, green in the next and blue above it. So 255
// is pure red, and the second value is 192 + 255 * 256 + 128 * 65536 = 8454080.
constexpr int32_t red = 255;
constexpr int32_t light_green = 8454080;  // red 192, green 255, blue 128

using test::rte_on_window;

// Parses RTF for a comparison. A failed EXPECT does not end the test, so text that cannot be read
// gives an empty document: later checks then fail on content instead of using an empty optional.
rtf_document read(const QString& rtf) {
    QString error;
    const std::optional<rtf_document> d = rtf_read(rtf, &error);
    EXPECT_TRUE(d.has_value()) << error.toStdString() << "\n" << rtf.toStdString();
    return d.value_or(rtf_document{});
}

// A small RTF text as RichEdit wrote one: "red" in red on light green, bold,
// a paragraph break, "plain".
const QString sample_rtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red192\\green255\\blue128;}\r\n"
    "\\viewkind4\\uc1\\pard\\cf1\\highlight2\\b\\f0\\fs20 red\\cf0\\highlight0\\b0\\par\r\n"
    "plain}\r\n");

// The flag chooses between the selection (true, also the default) and the whole content (false). A
// band passed along does not change the result.
TEST(ucst_ms_rte_stream, copyrtf_gives_the_selection_or_the_whole_content) {
    rte_on_window w;
    w.rte->pastetext(QStringLiteral("first line\nsecond {line}\nthird"), false);
    // "first line" takes positions 0 to 9 and the break position 10, so 6 to 17 runs from "line"
    // across the break to the end of "second".
    w.select(6, 17);  // "line\nsecond"
    const QString selection = w.rte->copyrtf(true);
    EXPECT_EQ(read(selection).plain_text(), QStringLiteral("line\nsecond"));
    EXPECT_EQ(w.rte->copyrtf(), selection);
    EXPECT_EQ(w.rte->copyrtf(true, band::detail), selection);
    EXPECT_EQ(w.rte->copyrtf(true, band::footer), selection);
    EXPECT_TRUE(selection.startsWith(QStringLiteral("{\\rtf1\\ansi")));
    // Braces are RTF's group marks. Getting {line} back as text shows that they are escaped on the
    // way out; unescaped they would read as a group and vanish.
    EXPECT_EQ(read(w.rte->copyrtf(false)).plain_text(),
              QStringLiteral("first line\nsecond {line}\nthird"));
    EXPECT_EQ(read(w.rte->copyrtf(false, band::header)).plain_text(),
              QStringLiteral("first line\nsecond {line}\nthird"));
}

TEST(ucst_ms_rte_stream, copyrtf_writes_black_for_the_automatic_colour_entry) {
    rte_on_window w;
    w.rte->pastetext(QStringLiteral("plain red"), false);
    // The flag false colours the whole content, not the selection, so the later red covers just
    // part of it.
    ASSERT_EQ(w.rte->settextcolor(553648127, false), 1);  // transparent: the automatic colour
    w.select(6, 9);
    ASSERT_EQ(w.rte->settextcolor(red), 1);
    const QString rtf = w.rte->copyrtf(false);
    EXPECT_TRUE(
        rtf.contains(QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}")))
        << rtf.toStdString();
    // The usual colour table opens with an empty entry for the automatic colour, as sample_rtf
    // does. Here that entry is spelled out as black, in the same place, so the numbers of the
    // colours after it do not shift.
    EXPECT_FALSE(rtf.contains(QStringLiteral("{\\colortbl ;"))) << rtf.toStdString();
    // Red keeps number 1.
    const rtf_document d = read(rtf);
    // An assertion that ends the test, because back() on an empty list of runs is undefined.
    ASSERT_FALSE(d.runs.empty());
    EXPECT_EQ(d.runs.back().text, QStringLiteral("red"));
    EXPECT_EQ(d.runs.back().format.color, red);
}

// Reads formatted RTF in, adds a format of its own, writes it out and reads it into a second
// control. Both controls must then hold the same content.
TEST(ucst_ms_rte_stream, rich_text_goes_through_copyrtf_and_pastertf_unchanged) {
    rte_on_window from;
    // The result counts positions in the document, not characters of RTF source: 3 for "red", 1
    // for the paragraph break and 5 for "plain" make 9.
    ASSERT_EQ(from.rte->pastertf(sample_rtf, false), 9);  // "red\nplain"
    EXPECT_EQ(from.text(), QStringLiteral("red\nplain"));
    EXPECT_EQ(from.format_at(1).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(from.format_at(1).background().color(), QColor(192, 255, 128));
    EXPECT_TRUE(from.format_at(1).font().bold());
    // RTF gives font sizes in half-points, so \fs20 is 10 points.
    EXPECT_EQ(from.format_at(1).fontPointSize(), 10.0);
    EXPECT_EQ(from.format_at(1).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Arial")});
    // \highlight0 must leave the text without a background brush. A white brush would look the
    // same on a white pane but would be written out as a colour.
    EXPECT_EQ(from.format_at(5).background().style(), Qt::NoBrush);
    EXPECT_FALSE(from.format_at(5).font().bold());

    // Positions 4 to 9 are "plain". Making it italic puts a format on the second run too, so the
    // trip out and back carries two differently formatted runs.
    from.select(4, 9);
    ASSERT_EQ(from.rte->settextstyle(ucst_ms_rte::textstyle::italic, true), 1);
    const QString out = from.rte->copyrtf(false);
    rte_on_window to;
    ASSERT_EQ(to.rte->pastertf(out, false), 9);
    // The comparison is between parsed documents, so the two controls need to agree on runs and
    // formats, not on the RTF source character by character.
    EXPECT_EQ(read(to.rte->copyrtf(false)), read(out));
    EXPECT_TRUE(to.format_at(5).font().italic());
    EXPECT_EQ(to.format_at(2).foreground().color(), QColor(255, 0, 0));
}

// Only an explicit false replaces everything. True, no flag and a band all work on the selection,
// or insert at the caret when nothing is selected.
TEST(ucst_ms_rte_stream, pastertf_replaces_the_selection_or_everything) {
    const QString bold_x = QStringLiteral("{\\rtf1{\\b X}}");
    struct Case {
        const char* name;
        int select_from, select_to;
        int which;  // 0: (text, false); 1: (text, true); 2: (text); 3: (text, band)
        const char* expected;
    };
    // In "abcdef" the selection 2 to 4 is "cd", so replacing it gives "abXef". With the caret at 3
    // nothing is removed and the result is "abcXdef".
    const Case cases[] = {
        {"everything", 2, 4, 0, "X"},
        {"the selection", 2, 4, 1, "abXef"},
        {"the selection, no flag", 2, 4, 2, "abXef"},
        {"the selection, a band", 2, 4, 3, "abXef"},
        {"at the caret", 3, 3, 1, "abcXdef"},
        {"at the caret, no flag", 0, 0, 2, "Xabcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rte_on_window w;
        w.rte->pastetext(QStringLiteral("abcdef"), false);
        w.select(c.select_from, c.select_to);
        const int32_t pasted = c.which == 0   ? w.rte->pastertf(bold_x, false)
                               : c.which == 1 ? w.rte->pastertf(bold_x, true)
                               : c.which == 2 ? w.rte->pastertf(bold_x)
                                              : w.rte->pastertf(bold_x, band::summary);
        EXPECT_EQ(pasted, 1);
        EXPECT_EQ(w.text(), QString::fromUtf8(c.expected));
        const int at = static_cast<int>(w.text().indexOf(u'X'));
        EXPECT_TRUE(w.format_at(at).font().bold());
        // The character before the X, where there is one, must keep its own format: the bold of
        // what was pasted may not spread into the text around it.
        if (at > 0) {
            EXPECT_FALSE(w.format_at(at - 1).font().bold());
        }
        // The caret stands after what came in, or at the start after a
        // whole new content.
        EXPECT_EQ(w.edit().textCursor().position(), c.which == 0 ? 0 : at + 1);
        EXPECT_FALSE(w.edit().textCursor().hasSelection());
    }
}

// The RTF has to be read completely before the document is touched, so that a refusal (-1) leaves
// text, formats and selection as they were.
TEST(ucst_ms_rte_stream, malformed_rtf_is_refused_and_changes_nothing) {
    // In turn: a group left open, a closing brace too many, a hex escape cut short, a number too
    // large for a 32-bit integer, and groups nested 1001 deep. The last one is balanced, so its
    // depth is what gets it refused.
    const QString cases[] = {
        QStringLiteral("{\\rtf1 never closed"),
        QStringLiteral("{\\rtf1 one}}"),
        QStringLiteral("{\\rtf1 \\'4"),
        QStringLiteral("{\\rtf1 \\fs99999999999 x}"),
        QStringLiteral("{\\rtf1 ") + QString(1000, u'{') + QString(1000, u'}') + u'}',
    };
    for (const QString& rtf : cases) {
        SCOPED_TRACE(rtf.left(40).toStdString());
        for (const bool selected : {false, true}) {
            rte_on_window w;
            w.rte->pastetext(QStringLiteral("kept\ntext"), false);
            w.select(1, 3);
            // Taken as RTF, so that a change of format would show as well as a change of text.
            const QString before = w.rte->copyrtf(false);
            EXPECT_EQ(w.rte->pastertf(rtf, selected), -1);
            EXPECT_EQ(w.text(), QStringLiteral("kept\ntext"));
            EXPECT_EQ(w.rte->copyrtf(false), before);
            EXPECT_EQ(w.edit().textCursor().selectionStart(), 1);
            EXPECT_EQ(w.edit().textCursor().selectionEnd(), 3);
        }
    }
}

// Text that does not open as RTF is kept literally, control words and braces included. CR LF
// becomes one break, so the count is 17 + 1 + 6 = 24.
TEST(ucst_ms_rte_stream, pastertf_takes_text_that_is_no_rtf_as_plain_text) {
    rte_on_window w;
    const QString plain = QStringLiteral("not {rtf} \\b here\r\nsecond");
    EXPECT_EQ(w.rte->pastertf(plain, false), 24);
    EXPECT_EQ(w.text(), QStringLiteral("not {rtf} \\b here\nsecond"));
}

// Without an edit both paste calls store the string as given and return its plain length, since
// nothing is parsed yet. The newest text replaces the one before, and the selected flag makes no
// difference.
TEST(ucst_ms_rte_stream, text_given_before_the_edit_waits_for_it) {
    rte_on_window w(false);
    EXPECT_EQ(w.rte->pastertf(QStringLiteral("{\\rtf1 first}"), true), 13);
    EXPECT_EQ(w.rte->is_rtf_initial_paste, QStringLiteral("{\\rtf1 first}"));
    EXPECT_EQ(w.rte->pastertf(QStringLiteral("{\\rtf1 second}")), 14);
    EXPECT_EQ(w.rte->is_rtf_initial_paste, QStringLiteral("{\\rtf1 second}"));
    // CR LF counts as two here, 5 + 2 + 4 = 11, because the string is kept unconverted. A fill
    // into an existing edit would count the break once.
    EXPECT_EQ(w.rte->pastetext(QStringLiteral("plain\r\ntext"), true), 11);
    EXPECT_EQ(w.rte->is_rtf_initial_paste, QStringLiteral("plain\r\ntext"));
    // Even what could not be read waits: it is read once the edit exists.
    EXPECT_EQ(w.rte->pastertf(QStringLiteral("{\\rtf1 broken"), false), 13);
    EXPECT_EQ(w.rte->is_rtf_initial_paste, QStringLiteral("{\\rtf1 broken"));
    // The copy calls read from the edit and not from the waiting text, so they come back empty
    // although a text is stored.
    EXPECT_EQ(w.rte->copyrtf(false), QString());
    EXPECT_EQ(w.rte->copyrtf(), QString());
    EXPECT_EQ(w.rte->copytext(false), QString());
    EXPECT_EQ(w.rte->copytext(true), QString());
}

TEST(ucst_ms_rte_stream, copytext_gives_plain_text_with_newlines) {
    rte_on_window w;
    w.rte->pastetext(QStringLiteral("one\ntwo\tcols\nthree"), false);
    EXPECT_EQ(w.rte->copytext(false), QStringLiteral("one\ntwo\tcols\nthree"));
    // Position 2 is the "e" of "one" and position 8 the "c" of "cols". The break and the tab
    // between them take one position each.
    w.select(2, 9);
    EXPECT_EQ(w.rte->copytext(true), QStringLiteral("e\ntwo\tc"));
    // A caret without a selection gives an empty string; it does not fall back to the whole
    // content.
    w.select(5, 5);
    EXPECT_EQ(w.rte->copytext(true), QString());
    // A line break inside a paragraph comes out as a newline too.
    w.rte->pastertf(QStringLiteral("{\\rtf1 a\\line b\\par c}"), false);
    EXPECT_EQ(w.rte->copytext(false), QStringLiteral("a\nb\nc"));
}

TEST(ucst_ms_rte_stream, pastetext_puts_plain_text_in_place_of_the_selection_or_everything) {
    struct Case {
        const char* name;
        QString text;
        bool selected;
        int32_t result;
        QString expected;
    };
    // Results count what ends up in the document: "1\r\n2\r3\n4" has 8 characters but 7 positions,
    // because CR LF becomes one break. An empty text still replaces, so with the flag true it
    // removes "cd" and returns 0. RTF source is not interpreted by this call.
    const Case cases[] = {
        {"everything", "new", false, 3, "new"},
        {"the selection", "new", true, 3, "abnewef"},
        {"CR LF and CR are line breaks", "1\r\n2\r3\n4", false, 7, "1\n2\n3\n4"},
        {"into the selection with line breaks", "x\r\ny", true, 3, "abx\nyef"},
        {"RTF as plain text", "{\\rtf1 x}", false, 9, "{\\rtf1 x}"},
        {"nothing", "", false, 0, ""},
        {"nothing for the selection", "", true, 0, "abef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rte_on_window w;
        w.rte->pastetext(QStringLiteral("abcdef"), false);
        w.select(2, 4);
        EXPECT_EQ(w.rte->pastetext(c.text, c.selected), c.result);
        EXPECT_EQ(w.text(), c.expected);
        EXPECT_EQ(w.rte->copytext(false), c.expected);
    }
}

TEST(ucst_ms_rte_stream, long_texts_come_in_whole) {
    // The platform's text limit does not exist here: nothing is cut.
    for (const int length : {32000, 32001, 100000}) {
        SCOPED_TRACE(length);
        rte_on_window w;
        QString text(length, u'x');
        // A last character unlike the rest shows whether the end of the text arrived, which a run
        // of equal characters could not.
        text[length - 1] = u'y';
        EXPECT_EQ(w.rte->pastetext(text, false), length);
        EXPECT_EQ(w.text().size(), length);
        EXPECT_TRUE(w.text().endsWith(u'y'));
        const QString rtf = QStringLiteral("{\\rtf1 ") + text + u'}';
        EXPECT_EQ(w.rte->pastertf(rtf, false), length);
        EXPECT_EQ(w.text(), text);
    }
}

// A fill by the program is not a user's edit. It sends no change signals, and it empties the undo
// steps, because older steps refer to positions in a text that has since changed.
TEST(ucst_ms_rte_stream, fills_are_no_edit_step) {
    struct Case {
        const char* name;
        bool rtf, selected, modified_before;
        bool modified_after;  // a whole new content is as loaded; a part leaves it
    };
    const Case cases[] = {
        {"pastetext of everything", false, false, true, false},
        {"pastetext of the selection", false, true, true, true},
        {"pastetext of the selection, unmodified", false, true, false, false},
        {"pastertf of everything", true, false, true, false},
        {"pastertf of the selection", true, true, true, true},
        {"pastertf of the selection, unmodified", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rte_on_window w;
        w.rte->pastetext(QStringLiteral("abc"), false);
        w.edit().setFocus();
        w.select(3, 3);
        // Typing leaves a real undo step behind. Without one, the check after the fill that undo
        // is unavailable would hold for no reason, hence the assertion below.
        QTest::keyClicks(&w.edit(), QStringLiteral("d"));
        ASSERT_TRUE(w.edit().document()->isUndoAvailable());
        // Typing has just set the modified flag, so the starting state of the case has to be set
        // after it.
        w.edit().document()->setModified(c.modified_before);
        // The spies are made after the typing, so that their counts cover the fill alone.
        QSignalSpy edited(w.rte, &ucst_ms_rte::rte_editchanged);
        QSignalSpy text_changed(&w.edit(), &QTextEdit::textChanged);
        // Position 1 to 2 is the "b" of "abcd", so a fill of the selection gives "anewcd".
        w.select(1, 2);
        const QString in = c.rtf ? QStringLiteral("{\\rtf1 new}") : QStringLiteral("new");
        EXPECT_EQ(c.rtf ? w.rte->pastertf(in, c.selected) : w.rte->pastetext(in, c.selected), 3);
        test::settle();
        const QString expected = c.selected ? QStringLiteral("anewcd") : QStringLiteral("new");
        EXPECT_EQ(w.text(), expected);
        EXPECT_EQ(edited.count(), 0);
        EXPECT_EQ(text_changed.count(), 0);
        EXPECT_EQ(w.edit().document()->isModified(), c.modified_after);
        // Undo neither takes the fill back nor mixes older steps into it.
        EXPECT_FALSE(w.edit().document()->isUndoAvailable());
        w.edit().document()->undo();
        EXPECT_EQ(w.text(), expected);
    }
}

}  // namespace
}  // namespace tarnvik

namespace tarnvik {
namespace {

// Repeats fills and colour changes within an open batch, which holds back notifications, and
// expects the same results, the same silence and the same empty undo list as without one.
TEST(ucst_ms_rte_stream, fills_and_colours_inside_a_batch_come_out_as_outside_one) {
    rte_on_window w;
    w.rte->pastetext(QStringLiteral("old"), false);
    QSignalSpy edited(w.rte, &ucst_ms_rte::rte_editchanged);
    {
        ucst_ms_rte::edit_batch batch(*w.rte);
        // The count is 8 + 1 + 8 = 17, with CR LF as one break. The second line therefore starts
        // at position 9, where the RTF goes in further down.
        EXPECT_EQ(w.rte->pastetext(QStringLiteral("00 01 02\r\n03 04 05"), false), 17);
        EXPECT_EQ(w.rte->setcolor(red, 16777215, false), 1);
        w.select(3, 5);
        EXPECT_EQ(w.rte->setbackcolor(light_green, true), 1);
        w.select(9, 9);
        EXPECT_EQ(w.rte->pastertf(QStringLiteral("{\\rtf1 {\\b XX }}"), true), 3);
    }
    // The batch has ended with its block above, so anything it held back has been sent by the time
    // the checks run.
    test::settle();
    EXPECT_EQ(w.text(), QStringLiteral("00 01 02\nXX 03 04 05"));
    EXPECT_EQ(w.format_at(3).background().color(), QColor(192, 255, 128));
    EXPECT_EQ(w.format_at(0).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(w.format_at(0).background().color(), QColor(255, 255, 255));
    EXPECT_TRUE(w.format_at(9).font().bold());
    // "XX " pushed "03" from position 9 to 12. That it is still red shows that inserting text
    // leaves the formats of the text behind it alone.
    EXPECT_EQ(w.format_at(12).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(w.edit().document()->isUndoAvailable());
}

}  // namespace
}  // namespace tarnvik

namespace tarnvik {
namespace {

// Two texts are handed in before the edit exists, and constructor() must show just the second,
// read according to its own kind.
TEST(ucst_ms_rte_stream, the_last_text_given_before_the_edit_shows_once_it_is_made) {
    struct Case {
        const char* name;
        QString first, second, shown;
        bool bold;
    };
    const Case cases[] = {
        {"RTF after RTF", "{\\rtf1 first}", "{\\rtf1{\\b second}}", "second", true},
        {"plain text after RTF", "{\\rtf1 first}", "plain {text}\r\nline", "plain {text}\nline",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rte_on_window w(false);
        w.rte->pastertf(c.first);
        // RTF and plain text go in through their own calls, but both end up in the same waiting
        // field, so the second displaces the first whichever call stored it.
        if (rtf_is_rtf(c.second))
            w.rte->pastertf(c.second, false);
        else
            w.rte->pastetext(c.second, false);
        w.rte->constructor();
        EXPECT_EQ(w.text(), c.shown);
        EXPECT_EQ(w.format_at(0).font().bold(), c.bold);
        // The waiting text is used up by the fill, and the fill counts as loading, so the document
        // starts unmodified.
        EXPECT_TRUE(w.rte->is_rtf_initial_paste.isEmpty());
        EXPECT_FALSE(w.edit().document()->isModified());
    }
}

}  // namespace
}  // namespace tarnvik
