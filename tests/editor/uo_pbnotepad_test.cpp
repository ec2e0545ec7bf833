// The second editor wrapper, driven on a real Scintilla window: what each
// operation leaves in the window, its results, and the files it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>

#include "change_notices.h"
#include "editor/mixed_line_ink.h"
#include "editor/uo_pbnotepad.h"
#include "runtime/class_name.h"
#include "runtime/units.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"

namespace tarnvik {
namespace {

using test::read_all;
using test::scripted_dialogs;

// Scintilla's own numbers for what the tests read back.
constexpr unsigned sci_getstyleat = 2010;
constexpr unsigned sci_gotopos = 2025;
constexpr unsigned sci_gettabwidth = 2121;
constexpr unsigned sci_setsel = 2160;
constexpr unsigned sci_getmarginwidthn = 2243;
constexpr unsigned sci_stylegetfore = 2481;
constexpr unsigned sci_stylegetback = 2482;
constexpr unsigned sci_stylegetbold = 2483;
constexpr unsigned sci_stylegetitalic = 2484;
constexpr unsigned sci_stylegetsize = 2485;
constexpr unsigned sci_stylegetfont = 2486;
// Takes the caret first and the anchor second, as sci_addselection does, while sci_setsel takes
// the anchor first. Swapped arguments still select the same text but put the caret at the other
// end.
constexpr unsigned sci_setselection = 2572;
constexpr unsigned sci_addselection = 2573;
constexpr unsigned sci_getlexer = 4002;
constexpr unsigned sci_colourise = 4003;
constexpr long sclex_cppnocase = 35;

// Shortens messages whose arguments are plain numbers. A message that needs a pointer, such as one
// filling a buffer, has to go to SendScintilla directly, as style_font and document_of do.
long ask(const uo_pbnotepad& editor, unsigned msg, unsigned long wp = 0, long lp = 0) {
    return editor.SendScintilla(msg, wp, lp);
}

// Scintilla writes the font's name and a closing zero into the buffer, and the result is read up
// to that zero. The name with its zero must fit the 64 bytes, because the message carries no
// buffer size.
QString style_font(const uo_pbnotepad& editor, int style) {
    QByteArray name(64, '\0');
    editor.SendScintilla(sci_stylegetfont, static_cast<unsigned long>(style), name.data());
    return QString::fromUtf8(name.constData());
}

// The number of words and whether each one is followed by exactly one blank.
struct word_list_shape {
    qsizetype words;
    bool single_blanks;
};

// The window's whole document as bytes, zero bytes included.
QByteArray document_of(const uo_pbnotepad& editor) {
    // The length leaves out the closing zero that SCI_GETTEXT writes, so the buffer is one byte
    // longer and is cut back afterwards. Cutting by length rather than at the first zero keeps
    // zero bytes inside the document.
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
    QByteArray bytes(length + 1, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                         bytes.data());
    bytes.resize(length);
    return bytes;
}

// Replaces the document by explicit length, so zero bytes go in as well. Unlike of_settext it goes
// past the wrapper: it sets no save point, and the clearing and appending are recorded for undo. A
// test that needs a clean start has to call of_emptyundobuffer and of_setnotmodified itself.
void set_document(uo_pbnotepad& editor, const QByteArray& bytes) {
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                         static_cast<unsigned long>(bytes.size()), bytes.constData());
}

// For "a b " the split gives "a", "b" and an empty tail, so two words and true. A list without its
// last blank is counted one word short and answers false; an empty list gives 0 and false.
word_list_shape shape_of(const QString& list) {
    const QStringList words = list.split(QLatin1Char(' '));
    // A list ending in its blank splits into the words and one empty tail.
    const bool single = !list.startsWith(QLatin1Char(' ')) && list.endsWith(QLatin1Char(' ')) &&
                        !list.contains(QStringLiteral("  "));
    return {words.size() - 1, single};
}

TEST(uo_pbnotepad, word_lists_hold_the_power_script_words_each_followed_by_one_blank) {
    const QString keywords = uo_pbnotepad::of_getkeywords();
    const QString types = uo_pbnotepad::of_getdatatypes();
    // The size counts the blanks too: 103 words with one blank each leave 636 characters for the
    // words themselves. For the types it is 21 blanks and 135 characters.
    EXPECT_EQ(keywords.size(), 739);
    EXPECT_EQ(shape_of(keywords).words, 103);
    EXPECT_TRUE(shape_of(keywords).single_blanks);
    EXPECT_TRUE(keywords.endsWith(QStringLiteral(" _debug ")));
    // Split into whole words first, so that a longer word containing these letters would not count
    // as a hit.
    EXPECT_FALSE(keywords.split(QLatin1Char(' ')).contains(QStringLiteral("native")));
    EXPECT_EQ(types.size(), 156);
    EXPECT_EQ(shape_of(types).words, 21);
    EXPECT_TRUE(shape_of(types).single_blanks);
    EXPECT_TRUE(types.startsWith(QStringLiteral("blob longlong ")));
    EXPECT_TRUE(types.endsWith(QStringLiteral(" integer int ")));
    EXPECT_FALSE(types.split(QLatin1Char(' ')).contains(QStringLiteral("byte")));
    // Neighbours that would run together without their blank.
    for (const char* pair :
         {"connect constant ", "destroy disconnect ", "exit external ", "goto halt ", "next not ",
          "privatewrite procedure ", "readonly ref ", "subroutine super ", "try type "}) {
        SCOPED_TRACE(pair);
        EXPECT_TRUE(keywords.contains(QString::fromUtf8(pair)));
    }
    EXPECT_TRUE(types.contains(QStringLiteral("datetime time ")));
    EXPECT_TRUE(types.contains(QStringLiteral("unsignedlong ulong ")));
}

TEST(uo_pbnotepad, construction_fixes_the_window_and_sets_nothing_else_up) {
    uo_pbnotepad editor;
    // The wrapper reaches its edit window through this pointer, which at first is the control
    // itself. A later test sets it to null to see the answers without a window.
    EXPECT_EQ(editor.il_sci, &editor);
    EXPECT_EQ(editor.is_border, QStringLiteral("none"));
    EXPECT_TRUE(editor.is_file.isEmpty());
    // White: 255 + 255 * 256 + 255 * 65536.
    EXPECT_EQ(editor.il_margincolor, 16777215);
    // The control's own size and raised border.
    EXPECT_EQ(editor.unit_width(), 1705);
    EXPECT_EQ(editor.unit_height(), 996);
    EXPECT_EQ(editor.frameShadow(), QFrame::Raised);
    // No tab width or lexer is sent: those of a bare component stand.
    const QsciScintillaBase bare;
    // Compared with a fresh component instead of fixed numbers, so the test holds whatever
    // defaults the library brings.
    EXPECT_EQ(ask(editor, sci_gettabwidth), bare.SendScintilla(sci_gettabwidth));
    EXPECT_EQ(ask(editor, sci_getlexer), bare.SendScintilla(sci_getlexer));
    EXPECT_EQ(ask(editor, sci_stylegetfore, 5), bare.SendScintilla(sci_stylegetfore, 5UL));
}

// Calls each setter through a member pointer on an editor of its own, so that a colour left by one
// case cannot make another pass.
TEST(uo_pbnotepad, colour_setters_colour_their_styles_and_answer_as_the_part_says) {
    struct Case {
        const char* name;
        int16_t (uo_pbnotepad::*setter)(int32_t);
        // Every style the setter must colour. Comments have three and strings two, so a setter
        // that stops after its first style fails here.
        std::vector<int> styles;
        bool fixed_one;  // answers 1 whatever the window says
    };
    const Case cases[] = {
        {"comments", &uo_pbnotepad::of_setcolorcomments, {1, 2, 3}, true},
        {"keywords", &uo_pbnotepad::of_setcolorkeywords, {5}, false},
        {"string", &uo_pbnotepad::of_setcolorstring, {6, 7}, true},
        {"number", &uo_pbnotepad::of_setcolornumber, {4}, false},
        {"open string", &uo_pbnotepad::of_setcoloropenstring, {12}, false},
        {"data types", &uo_pbnotepad::of_setcolordatatypes, {16}, false},
    };
    // Red sits in the low byte, green in the next and blue above it, which makes 8421376. Red and
    // blue differ, so a setter that swapped the two would be noticed.
    const int32_t teal = 128 * 256 + 128 * 65536;  // red 0, green 128, blue 128
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uo_pbnotepad editor;
        // Style 0 belongs to none of the setters. Its colour is read before and after to show that
        // a setter does not spill over into other styles.
        const long other_before = ask(editor, sci_stylegetfore, 0);
        const int16_t rc = (editor.*c.setter)(teal);
        EXPECT_EQ(rc, c.fixed_one ? 1 : 0);  // Scintilla answers a style setter with 0
        for (int style : c.styles)
            EXPECT_EQ(ask(editor, sci_stylegetfore, static_cast<unsigned long>(style)), teal)
                << style;
        EXPECT_EQ(ask(editor, sci_stylegetfore, 0), other_before);
    }
}

// Showing the numbers changes three things together: the width of margin 0, the width of margin 1
// and the back colour of the line number style, 33. Hiding them has to undo all three.
TEST(uo_pbnotepad, line_numbers_show_in_the_margin_colour_and_hide_on_white) {
    uo_pbnotepad editor;
    const int32_t sky = 166 + 202 * 256 + 240 * 65536;
    editor.of_setcolormargin(sky);
    // Setting the colour stores it in il_margincolor, from where of_showlinenumbers(true) gets it
    // for the style.
    EXPECT_EQ(editor.il_margincolor, sky);
    EXPECT_EQ(editor.of_showlinenumbers(true), 1);
    // Margin 0 holds the numbers. Widths are in pixels: 45 and 8 while shown, 0 and 17 while
    // hidden, so some space stays left of the text either way.
    EXPECT_EQ(ask(editor, sci_getmarginwidthn, 0), 45);
    EXPECT_EQ(ask(editor, sci_getmarginwidthn, 1), 8);
    EXPECT_EQ(ask(editor, sci_stylegetback, 33), sky);
    EXPECT_EQ(editor.of_showlinenumbers(false), 1);
    EXPECT_EQ(ask(editor, sci_getmarginwidthn, 0), 0);
    EXPECT_EQ(ask(editor, sci_getmarginwidthn, 1), 17);
    // Hiding paints the style white but leaves il_margincolor alone. If it overwrote the stored
    // colour, the next showing would come up white.
    EXPECT_EQ(ask(editor, sci_stylegetback, 33), 16777215);
    // The margin colour stays for the next time the numbers are shown.
    editor.of_showlinenumbers(true);
    EXPECT_EQ(ask(editor, sci_stylegetback, 33), sky);
}

// The font setters write to style 32, Scintilla's default style. Other styles take these values
// over when SCI_STYLECLEARALL is sent, as the drawing tests do.
TEST(uo_pbnotepad, font_tab_width_and_font_switches_change_the_default_style) {
    uo_pbnotepad editor;
    editor.of_setfont(QStringLiteral("DejaVu Sans Mono"));
    editor.of_setfontsize(11);
    editor.of_setfontbold(true);
    editor.of_setfontitalic(true);
    editor.of_settabwidth(4);
    EXPECT_EQ(style_font(editor, 32), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(ask(editor, sci_stylegetsize, 32), 11);
    EXPECT_EQ(ask(editor, sci_stylegetbold, 32), 1);
    EXPECT_EQ(ask(editor, sci_stylegetitalic, 32), 1);
    EXPECT_EQ(ask(editor, sci_gettabwidth), 4);
    // Switched off after having been on, since a 0 read from a new editor would not show that the
    // argument is passed through.
    editor.of_setfontbold(false);
    editor.of_setfontitalic(false);
    EXPECT_EQ(ask(editor, sci_stylegetbold, 32), 0);
    EXPECT_EQ(ask(editor, sci_stylegetitalic, 32), 0);
}

TEST(uo_pbnotepad, keyword_sets_colour_keywords_and_types_under_the_c_lexer) {
    uo_pbnotepad editor;
    editor.of_setlanguage(QStringLiteral("cppnocase"));
    EXPECT_EQ(ask(editor, sci_getlexer), sclex_cppnocase);
    // The word lists follow the language because Scintilla keeps them in the current lexer. Lists
    // sent before the lexer is chosen would be lost.
    editor.of_setkeywords(uo_pbnotepad::of_getkeywords());
    editor.of_setdatatypes(uo_pbnotepad::of_getdatatypes());
    // The words are written in mixed and upper case while the lists hold lower case, so "Integer"
    // and "IF" are found only because this lexer ignores case.
    const QString text = QStringLiteral("Integer li_x\nIF li_x THEN // note\nls = \"s\"\n");
    editor.of_settext(text);
    // Styles the document from 0 to its end (-1) at once. Scintilla otherwise styles when it
    // paints, and this editor is not shown, so the style bytes could still be unset when read.
    ask(editor, sci_colourise, 0, -1);
    struct Case {
        const char* word;
        long style;
    };
    // The C-family lexer's styles: 5 keyword, 16 second word set, 2 line
    // comment, 6 string, 11 identifier.
    const Case cases[] = {{"Integer", 16}, {"IF", 5},    {"THEN", 5},
                          {"// note", 2},  {"\"s\"", 6}, {"li_x", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Scintilla counts positions in bytes, so the offset is looked up in the UTF-8 form. Only
        // the style of the word's first byte is checked: "li_x" is first found at 8, behind
        // "Integer ".
        const auto at = text.toUtf8().indexOf(c.word);
        ASSERT_GE(at, 0);
        EXPECT_EQ(ask(editor, sci_getstyleat, static_cast<unsigned long>(at)), c.style);
    }
}

TEST(uo_pbnotepad, a_line_of_mixed_directions_is_drawn_as_a_comment_of_it) {
    // Set up as an owner sets it up, the second editor control draws a line
    // mixing right-to-left and left-to-right words as the same text behind
    // "//" (one comment, drawn whole): no word drawn over another.
    uo_pbnotepad editor;
    editor.resize(800, 300);
    editor.of_setfont(QStringLiteral("DejaVu Sans Mono"));
    // Copies the default style over the other styles, which is how the font set just before
    // reaches the text. Sent ahead of of_setfont, it would spread the old font.
    ask(editor, QsciScintillaBase::SCI_STYLECLEARALL);
    editor.of_setlanguage(QStringLiteral("cppnocase"));
    editor.of_setkeywords(uo_pbnotepad::of_getkeywords());
    editor.of_setdatatypes(uo_pbnotepad::of_getdatatypes());
    const QString line =
        QStringLiteral(u"$PBExportComments$سلام عليكم office flow affine مرحبا fluffy file");
    editor.of_settext(line + QStringLiteral("\r\n//") + line + QStringLiteral("\r\n"));
    const test::ink_match match = test::match_behind_slashes(editor, 0, 1);
    // Two blank lines would also have no unmatched pixels. The lower bound on ink keeps such an
    // empty picture from passing.
    EXPECT_GT(match.inked, 200) << "the comment is drawn";
    EXPECT_EQ(match.unmatched, 0) << "of " << match.inked << " pixels of ink";
}

TEST(uo_pbnotepad, a_line_laid_right_to_left_is_drawn_whole) {
    // A line the component lays out wrongly is drawn as the same text on a
    // line it lays out itself: every word shown, none over another, with
    // the caret on the line and away from it. A line whose first strong
    // letter is right to left (a comment, a string, plain text) against the
    // text behind a Latin letter; a comment of over 300 bytes, which the
    // component cuts into pieces, against the text behind "x " as names and
    // blanks of runs too short to be cut (the font is of one width).
    std::vector<QString> words;
    // word0 to word39 take 230 characters, and the 39 blanks between them bring that to 269.
    for (int i = 0; i < 40; ++i)
        words.push_back(QStringLiteral("word%1").arg(i));
    const QString long_text = words.front() + QLatin1Char(' ') +
                              QStringList(words.begin() + 1, words.end()).join(QLatin1Char(' ')) +
                              QStringLiteral(u" سلام عليكم مرحبا office flow");
    struct Case {
        const char* name;
        QString line;
        // The line to compare against, which starts with a Latin letter and so is laid out by the
        // component itself. It goes into the document right below the tested line.
        QString twin;
        // The first two entries name what stands before the shared text, in the twin and then in
        // the line: "x" and nothing for the short cases, "x " and "//" for the long one.
        test::twin_lines twins;
    };
    // Builds a case whose twin is the line with one "x" in front. The false is a placeholder for
    // the caret flag, which the loop sets for each run.
    const auto behind_x = [](const char* name, const QString& line) {
        return Case{name, line, QStringLiteral("x") + line, {QStringLiteral("x"), {}, false}};
    };
    Case cases[] = {
        behind_x("an Arabic comment", QStringLiteral(u"// سلام عليكم مرحبا بالعالم")),
        behind_x("a Hebrew comment with Latin words", QStringLiteral(u"// שלום עולם office flow")),
        behind_x("plain Arabic words", QStringLiteral(u"مرحبا بالعالم fluffy file")),
        behind_x("a string", QStringLiteral(u"\"שלום עולם\" + ls_name")),
        {"a comment of over 300 bytes",
         QStringLiteral("//") + long_text,
         QStringLiteral("x ") + long_text,
         {QStringLiteral("x "), QStringLiteral("//"), false}},
    };
    // The long line has 300 characters but 314 bytes, as its 14 Arabic letters take two bytes
    // each. The byte count matters here, so the line is measured in UTF-8. Shortening the text
    // could bring it under the size this case is about.
    ASSERT_GT(cases[4].line.toUtf8().size(), 300);
    // Not const, because the caret flag inside the case is rewritten for each of the two runs.
    for (Case& c : cases) {
        for (const bool caret_on_line : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (caret_on_line ? ", caret on the line" : ""));
            uo_pbnotepad editor;
            // Much wider than in the test above, because the longest line has about 300 characters
            // of equal width and must be in view to be compared.
            editor.resize(3000, 300);
            editor.of_setfont(QStringLiteral("DejaVu Sans Mono"));
            ask(editor, QsciScintillaBase::SCI_STYLECLEARALL);
            editor.of_setlanguage(QStringLiteral("cppnocase"));
            editor.of_settext(c.line + QStringLiteral("\r\n") + c.twin + QStringLiteral("\r\n"));
            c.twins.caret_on_line = caret_on_line;
            const test::ink_match match =
                test::match_behind_slashes(editor, 0, 1, std::numeric_limits<int>::max(), c.twins);
            EXPECT_GT(match.inked, 200) << "the line is drawn";
            EXPECT_EQ(match.unmatched, 0) << "of " << match.inked << " pixels of ink";
        }
    }
}

// The sample mixes characters of two and three UTF-8 bytes with a line end of two characters, so
// both a wrong length in bytes and a changed line end would show. The empty text is a case of its
// own: it has to come back empty, not as the single blank returned without a window.
TEST(uo_pbnotepad, text_comes_back_whole_with_characters_beyond_ascii) {
    const QString euro_quote_nbsp = QStringLiteral("Preis \u20ac 5,\u00a0\u201eja\u201c\r\nEnde");
    const QString cases[] = {QString(), QStringLiteral("abc"), euro_quote_nbsp};
    for (const auto& text : cases) {
        SCOPED_TRACE(text.toStdString());
        uo_pbnotepad editor;
        EXPECT_EQ(editor.of_settext(text), 1);
        EXPECT_EQ(editor.of_gettext(), text);
    }
}

// Follows the save point through the history. It belongs to the state holding "second", so undoing
// to "xfirst" makes the text modified although nothing was typed, and redoing makes it unmodified
// again.
TEST(uo_pbnotepad, set_text_sets_the_save_point_but_keeps_the_undo_history) {
    uo_pbnotepad editor;
    editor.of_settext(QStringLiteral("first"));
    EXPECT_FALSE(editor.of_ismodified());
    editor.of_inserttext(QStringLiteral("x"));
    EXPECT_TRUE(editor.of_ismodified());
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("xfirst"));  // at the caret, the start
    editor.of_settext(QStringLiteral("second"));
    EXPECT_FALSE(editor.of_ismodified());
    // Setting the text is itself a recorded change. One undo brings back the whole earlier text,
    // so replacing the document must stay a single undo step.
    EXPECT_TRUE(editor.of_canundo());
    editor.of_undo();
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("xfirst"));
    EXPECT_TRUE(editor.of_ismodified());
    EXPECT_TRUE(editor.of_canredo());
    editor.of_redo();
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("second"));
    EXPECT_FALSE(editor.of_ismodified());
    // Only emptying the undo buffer forgets the history.
    editor.of_emptyundobuffer();
    EXPECT_FALSE(editor.of_canundo());
    EXPECT_FALSE(editor.of_canredo());
}

TEST(uo_pbnotepad, undo_collection_can_be_stopped_and_resumed) {
    uo_pbnotepad editor;
    editor.of_settext(QStringLiteral("a"));
    // of_settext leaves a step of its own in the history. Without emptying it, of_canundo would
    // answer true below even though the insertion went unrecorded.
    editor.of_emptyundobuffer();
    editor.of_setundocollection(false);
    editor.of_inserttext(QStringLiteral("b"));
    EXPECT_FALSE(editor.of_canundo());
    editor.of_setundocollection(true);
    editor.of_inserttext(QStringLiteral("c"));
    EXPECT_TRUE(editor.of_canundo());
}

TEST(uo_pbnotepad, selected_text_and_can_copy_follow_the_selection) {
    uo_pbnotepad editor;
    editor.of_settext(QStringLiteral("x\u20acyz"));  // the euro sign is three bytes
    EXPECT_EQ(editor.of_getselectedtext(), QString());
    EXPECT_FALSE(editor.of_cancopy());
    // Positions are bytes: "x" is byte 0 and the euro sign bytes 1 to 3, so its selection ends at
    // 4. An end inside the sign would cut the character apart.
    ask(editor, sci_setsel, 1, 4);  // the euro sign alone
    EXPECT_TRUE(editor.of_cancopy());
    EXPECT_EQ(editor.of_getselectedtext(), QStringLiteral("\u20ac"));
    editor.of_replaceselectedtext(QStringLiteral("\u201e"));
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("x\u201eyz"));
    editor.of_selectall();
    EXPECT_EQ(editor.of_getselectedtext(), QStringLiteral("x\u201eyz"));
}

TEST(uo_pbnotepad, selected_text_of_several_ranges_comes_back_whole) {
    // The main range alone is two bytes long; the fetch must still hold both.
    uo_pbnotepad editor;
    editor.of_settext(QStringLiteral("abcdef"));
    // Selects "ab" (0 to 2) and adds "ef" (4 to 6). The result is four bytes with nothing between
    // the parts, so a buffer measured by one range would be two bytes short.
    ask(editor, sci_setselection, 2, 0);
    ask(editor, sci_addselection, 6, 4);
    EXPECT_EQ(editor.of_getselectedtext(), QStringLiteral("abef"));
}

TEST(uo_pbnotepad, a_zero_character_stays_in_selected_and_replacing_text) {
    uo_pbnotepad editor;
    // The length 8 is given because a byte array built from the literal alone would end at its
    // zero, after "ab".
    set_document(editor, QByteArray("ab\0cd ef", 8));
    // Bytes 0 to 5 cover "ab", the zero and "cd". Code that treats the text as ending at a zero
    // would return "ab" alone.
    ask(editor, sci_setsel, 0, 5);
    EXPECT_EQ(editor.of_getselectedtext(), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    editor.of_replaceselectedtext(QStringLiteral("x") + QChar(0) + QStringLiteral("y"));
    // The three bytes "x", zero, "y" take the place of five, and " ef" stays behind them, six
    // bytes in all.
    EXPECT_EQ(document_of(editor), QByteArray("x\0y ef", 6));
    EXPECT_EQ(ask(editor, QsciScintillaBase::SCI_GETCURRENTPOS), 3);  // behind the replacement
    // A single undo has to restore the replaced text, so removing the old text and inserting the
    // new one must form one step.
    editor.of_undo();
    EXPECT_EQ(document_of(editor), QByteArray("ab\0cd ef", 8));
}

TEST(uo_pbnotepad, undo_and_redo_of_many_changes_are_one_quiet_step_each) {
    // Makes a function that presses the key with Ctrl on the editor. The inner lambda copies k,
    // since the parameter is gone by the time the case runs. This way the shortcuts are held to
    // the same rules as the direct calls.
    const auto key = [](Qt::Key k) {
        return [k](uo_pbnotepad& e) { QTest::keyClick(&e, k, Qt::ControlModifier); };
    };
    struct Case {
        const char* name;
        std::function<void(uo_pbnotepad&)> undo, redo;
    };
    const Case cases[] = {
        {"of_undo, of_redo", [](uo_pbnotepad& e) { e.of_undo(); },
         [](uo_pbnotepad& e) { e.of_redo(); }},
        {"Ctrl+Z, Ctrl+Y", key(Qt::Key_Z), key(Qt::Key_Y)},
    };
    QByteArray lines;
    for (int n = 0; n < 1000; ++n)
        lines += "line " + QByteArray::number(n) + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uo_pbnotepad editor;
        set_document(editor, lines);
        // Empties the history and marks the text unmodified before the edit, so the block built
        // below is the one step there is to undo and undoing it arrives at the save point.
        editor.of_emptyundobuffer();
        editor.of_setnotmodified();
        // A comment mark in front of every line, as one undo step.
        ask(editor, QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
        // Groups the 1000 insertions until SCI_ENDUNDOACTION. The event mask was set to 0 first,
        // so building the step raises no modification notices.
        ask(editor, QsciScintillaBase::SCI_BEGINUNDOACTION);
        for (int line = 0; line < 1000; ++line) {
            // Asked anew for each line because every insertion moves the later lines two bytes on.
            // Starts collected beforehand would be wrong from the second line.
            const long at = ask(editor, QsciScintillaBase::SCI_POSITIONFROMLINE,
                                static_cast<unsigned long>(line));
            editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                                 "//");
        }
        ask(editor, QsciScintillaBase::SCI_ENDUNDOACTION);
        // The mask has to be full again before the undo. Otherwise a missing notice could come
        // from this setup instead of from the quiet undo that is being tested.
        ask(editor, QsciScintillaBase::SCI_SETMODEVENTMASK, QsciScintillaBase::SC_MODEVENTMASKALL);
        const QByteArray commented = document_of(editor);
        test::change_notices notices(editor);

        c.undo(editor);
        // Although 1000 insertions are taken back, no modified notice may arrive and exactly one
        // changed notice must, so listeners react once per step and not once per line.
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, 1);
        EXPECT_EQ(document_of(editor), lines);
        EXPECT_FALSE(editor.of_ismodified());
        // One undo has used up the history, which shows that the insertions were taken back as a
        // whole.
        EXPECT_FALSE(editor.of_canundo());

        // The counts start from zero again, so the redo is judged by its own notices.
        notices.reset();
        c.redo(editor);
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, 1);
        EXPECT_EQ(document_of(editor), commented);
        EXPECT_TRUE(editor.of_ismodified());
        // A quiet undo or redo must leave the event mask as it found it. A mask left reduced would
        // silence later edits for whoever listens.
        EXPECT_EQ(ask(editor, QsciScintillaBase::SCI_GETMODEVENTMASK),
                  QsciScintillaBase::SC_MODEVENTMASKALL);
    }
}

TEST(uo_pbnotepad, caret_line_and_column_count_from_one) {
    uo_pbnotepad editor;
    editor.of_settabwidth(4);
    editor.of_settext(QStringLiteral("one\n\tx\nthree"));
    EXPECT_EQ(editor.of_getcurrentline(), 1);
    EXPECT_EQ(editor.of_getcurrentcolumn(), 1);
    // Offset 5 is the "x": "one" and its line end fill 0 to 3 and the tab is 4. With tabs of 4 the
    // caret stands behind four cells, so the column is 5; counting characters would give 2.
    ask(editor, sci_gotopos, 5);  // behind the tab of line 2
    EXPECT_EQ(editor.of_getcurrentline(), 2);
    EXPECT_EQ(editor.of_getcurrentcolumn(), 5);
    editor.of_gotoline(3);
    EXPECT_EQ(editor.of_getcurrentline(), 3);
    EXPECT_EQ(editor.of_getcurrentcolumn(), 1);
    editor.of_gotoline(1);
    EXPECT_EQ(editor.of_getcurrentline(), 1);
}

TEST(uo_pbnotepad, edit_verbs_cut_copy_paste_and_clear) {
    uo_pbnotepad editor;
    editor.of_settext(QStringLiteral("ab\u20ac"));
    // The euro sign starts at byte 2 and takes three bytes, hence the end at 5.
    ask(editor, sci_setsel, 2, 5);
    editor.of_copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\u20ac"));
    EXPECT_TRUE(editor.of_canpaste());
    ask(editor, sci_setsel, 0, 1);
    editor.of_cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a"));
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("b\u20ac"));
    // An empty selection, so pasting inserts the "a" between "b" and the euro sign and replaces
    // nothing.
    ask(editor, sci_setsel, 1, 1);
    editor.of_paste();
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("ba\u20ac"));
    ask(editor, sci_setsel, 0, 1);
    // Removes the selected "b" and leaves the rest, so despite its name it does not empty the
    // document.
    editor.of_clear();
    EXPECT_EQ(editor.of_gettext(), QStringLiteral("a\u20ac"));
}

TEST(uo_pbnotepad, focus_comes_without_moving_the_caret_or_the_selection) {
    QWidget window;
    // The window owns both children and deletes them when it goes out of scope, so neither is
    // deleted here.
    auto* editor = new uo_pbnotepad(&window);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window. If the window does not become
    // active, the test stops here, as its later checks would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives the focus to the other widget first, so that the editor having it later is the work of
    // of_setfocus.
    other->setFocus();
    editor->of_settext(QStringLiteral("some text"));
    ask(*editor, sci_setsel, 2, 6);
    EXPECT_EQ(editor->of_setfocus(), 1);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->of_getselectedtext(), QStringLiteral("me t"));
}

TEST(uo_pbnotepad, without_an_edit_window_operations_answer_as_a_missing_window_does) {
    uo_pbnotepad editor;
    editor.of_settext(QStringLiteral("abc"));
    // Drops only the pointer. The control and its text live on, so the answers below come from how
    // each operation handles a null window, not from an empty document.
    editor.il_sci = nullptr;
    EXPECT_EQ(editor.of_gettext(), QStringLiteral(" "));  // its one blank untouched
    EXPECT_EQ(editor.of_getselectedtext(), QString());
    EXPECT_FALSE(editor.of_ismodified());
    EXPECT_FALSE(editor.of_canundo());
    EXPECT_FALSE(editor.of_canredo());
    EXPECT_FALSE(editor.of_canpaste());
    EXPECT_FALSE(editor.of_cancopy());
    // Line and column are counted from one, so a position of 0 comes out as 1 and not as 0.
    EXPECT_EQ(editor.of_getcurrentline(), 1);
    EXPECT_EQ(editor.of_getcurrentcolumn(), 1);
    // The comment colour setter answers its fixed 1 even without a window, while the keyword
    // colour setter hands on the 0 of the call that reached nothing.
    EXPECT_EQ(editor.of_setcolorcomments(255), 1);
    EXPECT_EQ(editor.of_setcolorkeywords(255), 0);
}

TEST(uo_pbnotepad, the_menu_routing_knows_it_by_the_name_its_owner_gives) {
    QWidget owner;
    auto* editor = new uo_pbnotepad(&owner);
    // With no object name set, the class's own name is returned; once the owner sets one, that
    // name takes its place.
    EXPECT_EQ(class_name(editor), QStringLiteral("uo_pbnotepad"));
    editor->setObjectName(QStringLiteral("uo_notepad"));
    EXPECT_EQ(class_name(editor), QStringLiteral("uo_notepad"));
}

// --- border and size -----------------------------------------------------------

TEST(uo_pbnotepad, border_styles_set_the_edge_and_place_the_window) {
    struct Case {
        const char* given;
        // What is_border holds afterwards: the given name in lower case, so "LOWERED" and "Xp" are
        // recognised in any case.
        const char* stored;
        QFrame::Shape shape;
        QFrame::Shadow shadow;
        int inset;  // pixels of the parent left free on each side
    };
    const Case cases[] = {
        {"LOWERED", "lowered", QFrame::WinPanel, QFrame::Sunken, 0},
        {"none", "none", QFrame::NoFrame, QFrame::Plain, 0},
        {"Xp", "xp", QFrame::NoFrame, QFrame::Plain, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        QWidget owner;
        auto* editor = new uo_pbnotepad(&owner);
        editor->setGeometry(10, 20, 300, 200);  // the owner's own placement
        // The expected size is worked out from the stored units, not from the 300 by 200 pixels,
        // because turning pixels into units and back can round.
        const int32_t w_units = editor->unit_width();
        const int32_t h_units = editor->unit_height();
        const int w = units_to_pixels(w_units, unit_conversion::x_units_to_pixels);
        const int h = units_to_pixels(h_units, unit_conversion::y_units_to_pixels);
        EXPECT_EQ(editor->of_setborderstyle(QString::fromUtf8(c.given)), 1);
        EXPECT_EQ(editor->is_border, QString::fromUtf8(c.stored));
        EXPECT_EQ(editor->frameShape(), c.shape);
        // Without a frame the shadow makes no visible difference, so it is compared only for a
        // style that draws one.
        if (c.shape != QFrame::NoFrame) {
            EXPECT_EQ(editor->frameShadow(), c.shadow);
        }
        // The window moves from (10, 20) to the inset in its parent. With "xp" it stands at (2, 2)
        // and is 4 pixels narrower and lower, 2 for each side.
        EXPECT_EQ(editor->geometry(), QRect(c.inset, c.inset, w - 2 * c.inset, h - 2 * c.inset));
        // Placing the window leaves the size the owner gave.
        EXPECT_EQ(editor->unit_width(), w_units);
        EXPECT_EQ(editor->unit_height(), h_units);
        // Setting the style again gives the same place, not a smaller one.
        editor->of_setborderstyle(QString::fromUtf8(c.given));
        EXPECT_EQ(editor->geometry(), QRect(c.inset, c.inset, w - 2 * c.inset, h - 2 * c.inset));
    }
}

// An unrecognised name is still accepted with 1 and stored in lower case. With that name in
// is_border, of_resize has no rule for placing the window either, so it too leaves the geometry
// alone.
TEST(uo_pbnotepad, an_unknown_border_style_is_kept_and_changes_nothing) {
    QWidget owner;
    auto* editor = new uo_pbnotepad(&owner);
    editor->setGeometry(10, 20, 300, 200);
    const auto shape = editor->frameShape();
    const auto shadow = editor->frameShadow();
    EXPECT_EQ(editor->of_setborderstyle(QStringLiteral("Raised")), 1);
    EXPECT_EQ(editor->is_border, QStringLiteral("raised"));
    EXPECT_EQ(editor->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(editor->frameShape(), shape);
    EXPECT_EQ(editor->frameShadow(), shadow);
    EXPECT_EQ(editor->of_resize(500, 500), 1);
    EXPECT_EQ(editor->geometry(), QRect(10, 20, 300, 200));
}

TEST(uo_pbnotepad, resize_converts_window_units_by_the_border_style) {
    QWidget owner;
    auto* editor = new uo_pbnotepad(&owner);
    // "none" from construction on.
    editor->of_resize(640, 400);
    const int w = units_to_pixels(640, unit_conversion::x_units_to_pixels);
    const int h = units_to_pixels(400, unit_conversion::y_units_to_pixels);
    EXPECT_EQ(editor->geometry(), QRect(0, 0, w, h));
    // Written directly, past of_setborderstyle, to show that of_resize reads the style anew on
    // each call.
    editor->is_border = QStringLiteral("xp");
    editor->of_resize(640, 400);
    EXPECT_EQ(editor->geometry(), QRect(2, 2, w - 4, h - 4));
}

// --- saving ----------------------------------------------------------------------

class uo_pbnotepad_files : public ::testing::Test {
protected:
    // Stops the test before its body runs if the folder could not be made, since every path would
    // then point nowhere useful.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // Declared first, so it is destroyed last: the editor and the scripted dialogs are gone before
    // the folder and its files are removed.
    QTemporaryDir dir_;
    scripted_dialogs dialogs_;
    uo_pbnotepad editor_;
};

TEST_F(uo_pbnotepad_files, save_as_asks_for_a_file_and_writes_windows_1252) {
    editor_.of_settext(QStringLiteral("\u20ac\u00a0\u201eA\u201c\r\n"));
    // Makes the text modified, as of_settext leaves it unmodified. Without this the check at the
    // end could not show that saving sets the save point.
    editor_.of_inserttext(QStringLiteral("x"));
    // The answer has to be in place before of_saveas runs, because the scripted dialogs reply
    // within the call.
    dialogs_.answer_save(path("out.txt"));
    EXPECT_EQ(editor_.of_saveas(), 1);
    // An assertion that ends the test, because reading the front of an empty list below would be
    // undefined.
    ASSERT_EQ(dialogs_.file_requests.size(), 1U);
    const auto& request = dialogs_.file_requests.front().request;
    EXPECT_TRUE(dialogs_.file_requests.front().save);
    EXPECT_EQ(request.title, QStringLiteral("Select File"));
    EXPECT_EQ(request.filter, QStringLiteral("All Files (*.*),*.*"));
    EXPECT_TRUE(dialogs_.messages.empty());  // a new file needs no question
    // In Windows-1252 each of these characters is one byte: the euro sign 80, the hard blank A0,
    // the quotes 84 and 93. The literal is split before "A" because a hex escape takes in every
    // hex digit that follows, and "A" is one.
    EXPECT_EQ(read_all(path("out.txt")), QByteArray("x\x80\xa0\x84"
                                                    "A\x93\r\n"));
    EXPECT_EQ(editor_.is_file, path("out.txt"));
    EXPECT_FALSE(editor_.of_ismodified());
}

TEST_F(uo_pbnotepad_files, save_as_cancelled_or_declined_writes_nothing) {
    editor_.of_settext(QStringLiteral("new text"));
    // A name that no dialog returns, so that any change of is_file by a cancelled or declined save
    // would show.
    editor_.is_file = QStringLiteral("/before");
    dialogs_.cancel_file();
    // Cancelling answers 0, as declining to replace a file does below. A failed write answers -1,
    // so callers can tell the two apart.
    EXPECT_EQ(editor_.of_saveas(), 0);
    EXPECT_EQ(editor_.is_file, QStringLiteral("/before"));

    test::write_all(path("there.txt"), "old");
    dialogs_.answer_save(path("there.txt"));
    dialogs_.answer_message(2);  // No
    EXPECT_EQ(editor_.of_saveas(), 0);
    ASSERT_EQ(dialogs_.messages.size(), 1U);
    EXPECT_EQ(dialogs_.messages[0].title, QStringLiteral("File Exists"));
    // The question names the file without its folder.
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Replace existing there.txt?"));
    EXPECT_EQ(dialogs_.messages[0].icon, msg_icon::question);
    EXPECT_EQ(dialogs_.messages[0].buttons, msg_buttons::yes_no);
    EXPECT_EQ(read_all(path("there.txt")), QByteArray("old"));
    EXPECT_EQ(editor_.is_file, QStringLiteral("/before"));

    // Each call needs its own answers, so the same file is offered again, this time with Yes. Only
    // then is the old content replaced and is_file moved to the new name.
    dialogs_.answer_save(path("there.txt"));
    dialogs_.answer_message(1);  // Yes
    EXPECT_EQ(editor_.of_saveas(), 1);
    EXPECT_EQ(read_all(path("there.txt")), QByteArray("new text"));
    EXPECT_EQ(editor_.is_file, path("there.txt"));
}

TEST_F(uo_pbnotepad_files, save_as_a_name_writes_long_and_empty_texts_whole_without_asking) {
    struct Case {
        const char* name;
        QString text;
    };
    QString long_text;
    // The letters run through the alphabet over and over, so a piece that is lost, doubled or out
    // of place changes the content and not just the length.
    for (int i = 0; i < 70000; ++i)
        long_text.append(QLatin1Char(static_cast<char>('a' + i % 26)));
    const Case cases[] = {
        {"long.txt", long_text},
        {"exact.txt", long_text.left(32765)},
        {"empty.txt", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is filled beforehand, so old content has to be removed and not just written
        // over. For the empty text that means a file of no bytes.
        test::write_all(path(c.name), "previous content that is longer");
        editor_.of_settext(c.text);
        EXPECT_EQ(editor_.of_saveas(path(c.name)), 1);
        // These texts are plain ASCII, for which Latin-1 and the Windows-1252 written by the
        // editor give the same bytes.
        EXPECT_EQ(read_all(path(c.name)), c.text.toLatin1());
        EXPECT_EQ(editor_.is_file, path(c.name));
    }
    // Given a name, of_saveas shows no dialog and does not ask before replacing, although each of
    // these files already exists.
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(dialogs_.file_requests.empty());
}

TEST_F(uo_pbnotepad_files, save_writes_the_known_file_or_asks_while_there_is_none) {
    editor_.of_settext(QStringLiteral("one"));
    // A name of blanks counts as no name, so of_save asks for a file just as of_saveas without a
    // name does.
    editor_.is_file = QStringLiteral("   ");
    dialogs_.answer_save(path("first.txt"));
    EXPECT_EQ(editor_.of_save(), 1);
    EXPECT_EQ(dialogs_.file_requests.size(), 1U);
    EXPECT_EQ(editor_.is_file, path("first.txt"));
    editor_.of_inserttext(QStringLiteral("+"));
    EXPECT_EQ(editor_.of_save(), 1);
    EXPECT_EQ(dialogs_.file_requests.size(), 1U);  // no second dialog
    // The caret is still at the start, so the "+" lands in front. The second save replaces the
    // file's content and does not add to it.
    EXPECT_EQ(read_all(path("first.txt")), QByteArray("+one"));
    EXPECT_FALSE(editor_.of_ismodified());
}

TEST_F(uo_pbnotepad_files, a_file_that_cannot_be_written_is_a_failure_that_keeps_the_changes) {
    // A folder that is not there, and a folder where the file would be.
    const QString missing_folder = path("no/such/folder/out.txt");
    QDir(dir_.path()).mkdir(QStringLiteral("afolder"));
    const QString a_folder = path("afolder");
    for (const QString& target : {missing_folder, a_folder}) {
        SCOPED_TRACE(target.toStdString());
        // Set anew in each pass, because the pass ends with is_file naming the target.
        editor_.is_file = QStringLiteral("/kept");
        // The pass before left its messages behind; clearing them lets the count below stand for
        // this one save.
        dialogs_.messages.clear();
        editor_.of_settext(QStringLiteral("text"));
        // Typed after of_settext has set the save point, so there is a change that the failed save
        // must not mark as saved.
        editor_.of_inserttext(QStringLiteral("changed "));
        EXPECT_EQ(editor_.of_saveas(target), -1);
        EXPECT_EQ(editor_.is_file, QStringLiteral("/kept"));
        EXPECT_TRUE(editor_.of_ismodified());
        ASSERT_EQ(dialogs_.messages.size(), 1U);
        EXPECT_TRUE(dialogs_.messages[0].text.contains(target));
        EXPECT_EQ(dialogs_.messages[0].icon, msg_icon::stop_sign);

        // The same target, now chosen in the dialog. This way too the name is taken over only
        // after the file has been written.
        dialogs_.answer_save(target);
        EXPECT_EQ(editor_.of_saveas(), -1);
        EXPECT_EQ(editor_.is_file, QStringLiteral("/kept"));

        // Now the target is the known file, so of_save goes straight to writing it. Even then the
        // failure is reported and the text stays modified.
        editor_.is_file = target;
        EXPECT_EQ(editor_.of_save(), -1);
        EXPECT_TRUE(editor_.of_ismodified());
    }
    // The failed saves leave nothing behind at the missing path.
    EXPECT_FALSE(QFileInfo::exists(missing_folder));
}

TEST(uo_pbnotepad, print_preview_does_nothing_and_answers_one) {
    uo_pbnotepad editor;
    EXPECT_EQ(editor.of_printpreview(QStringLiteral("any title"), true), 1);
    EXPECT_EQ(editor.of_printpreview(QString(), false), 1);
}

// --- utilities -------------------------------------------------------------------

TEST(uo_pbnotepad, bit_test_reads_the_bits_of_the_twos_complement_value) {
    struct Case {
        int32_t value;
        // Counted from 1 at the low end, so bit n is worth 2 to the power n - 1. The value 5 is
        // 101 in binary, which sets bits 1 and 3, and 1 << 30 is bit 31.
        int16_t bit;
        bool set;
    };
    const Case cases[] = {
        {5, 1, true},        {5, 2, false},  {5, 3, true},          {0, 1, false},
        {-1, 1, true},  // every bit of -1 is set
        {-2, 1, false},      {-2, 32, true}, {INT32_MIN, 32, true}, {INT32_MAX, 32, false},
        {1 << 30, 31, true}, {5, 0, false},  // no bit 0 or 33: no division by zero, just false
        {5, 33, false},
    };
    uo_pbnotepad editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " bit " << c.bit);
        EXPECT_EQ(editor.of_getbit(c.value, c.bit), c.set);
    }
}

TEST(uo_pbnotepad, bitwise_and_keeps_the_low_16_bits) {
    struct Case {
        int32_t a, b;
        int16_t result;
    };
    // 12 and 10 are 1100 and 1010, which share 1000, or 8. 65536 has just the bit above the low
    // 16, so it comes out as 0. 0x12345678 loses its upper half and its last byte and leaves
    // 0x5600.
    const Case cases[] = {
        {12, 10, 8},       {65535, 65535, -1},  // 0xFFFF as a signed 16-bit value
        {65536, 65536, 0}, {-1, 7, 7},         {0x12345678, 0x0000FF00, 0x5600},
    };
    uo_pbnotepad editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " & " << c.b);
        EXPECT_EQ(editor.of_bitwiseand(c.a, c.b), c.result);
    }
}

TEST(uo_pbnotepad, replace_ignores_letter_case_and_never_searches_inserted_text) {
    struct Case {
        const char *source, *old_text, *new_text, *result;
    };
    // After each hit the search goes on behind the inserted text. So "aaa" with "a" to "aa" gives
    // six letters and ends, and the "A-a" put into "xAx" is not replaced again although it holds
    // two matches.
    const Case cases[] = {
        {"Hello hello", "HELLO", "Bye", "Bye Bye"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"no match here", "xyz", "q", "no match here"},
        {"AbCabc", "abc", "", ""},
        {"keep", "", "x", "keep"},  // an empty pattern changes nothing and ends
        {"xAx", "a", "A-a", "xA-ax"},
    };
    uo_pbnotepad editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(editor.of_replace(QString::fromUtf8(c.source), QString::fromUtf8(c.old_text),
                                    QString::fromUtf8(c.new_text)),
                  QString::fromUtf8(c.result));
    }
}

}  // namespace
}  // namespace tarnvik
