/*
 * Checks the commands that change whole lines of the selection (comment, uncomment, indent,
 * unindent) and the jump to the previous tab stop. Where a test has a table, each case starts with
 * a new editor, so no text, selection or undo history passes from one case to the next. Text and
 * selection are set first, then the command runs, and the outcome is read back through component
 * messages that count lines from 0. The later tests also check how a command shows up in the undo
 * history and in the change notices.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "change_notices.h"
#include "editor/scilexer_probe.h"
#include "editor/u_scilexer.h"

namespace tarnvik {

namespace {

using test::anchor;
using test::caret;
using test::select;
using test::selected_text;
using test::selection_end;
using test::selection_start;
using test::send;
using test::set_text;
using test::text_of;

// Gives the position in front of the line's first character, ahead of a prefix or TAB, which is
// what the caret checks below compare with.
long line_start(const u_scilexer& editor, long line) {
    return send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

}  // namespace

// The line in which a selection ends counts as touched only if the selection reaches past its
// start, while an empty selection still counts for its own line. The prefix goes in at column 0,
// whatever the line holds.
TEST(u_scilexer_lines, comment_puts_the_prefix_on_every_line_the_selection_touches) {
    struct Case {
        const char* name;
        QString text;
        long from, to;  // selection
        QString result;
        long caret_line;  // 0-based line of the caret afterwards
    };
    // Each line is one letter and a line end, so line n starts at position 2n. A selection from 2
    // to 8 stops right at the start of "e" and leaves it alone; one from 2 to 9 covers the letter,
    // so "e" gets the prefix and the caret line moves from 3 to 4.
    const QString five = QStringLiteral("a\nb\nc\nd\ne");
    // In "a\nb\n" the selection 0 to 4 ends on the empty line behind the last line end, which
    // therefore gets no prefix. An empty line in the middle does get one, and a line that is
    // already commented gets a second, so that one uncomment restores the text.
    const Case cases[] = {
        {"inside the first to inside the third line", QStringLiteral("one\ntwo\nthree"), 1, 10,
         QStringLiteral("//one\n//two\n//three"), 2},
        {"ending at the start of a line leaves that line out", five, 2, 8,
         QStringLiteral("a\n//b\n//c\n//d\ne"), 3},
        {"ending one character into a line takes it in", five, 2, 9,
         QStringLiteral("a\n//b\n//c\n//d\n//e"), 4},
        {"the whole text with a line end at the end", QStringLiteral("a\nb\n"), 0, 4,
         QStringLiteral("//a\n//b\n"), 1},
        {"the whole text without a line end at the end", QStringLiteral("a\nb"), 0, 3,
         QStringLiteral("//a\n//b"), 1},
        {"empty and commented lines and indentation", QStringLiteral("//x\n\n\tyz"), 0, 8,
         QStringLiteral("////x\n//\n//\tyz"), 2},
        {"an empty selection inside a line", QStringLiteral("ab\ncd"), 4, 4,
         QStringLiteral("ab\n//cd"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        set_text(editor, c.text);
        select(editor, c.from, c.to);
        editor.of_commentselected();
        EXPECT_EQ(text_of(editor), c.result);
        // The selection is gone afterwards: anchor and caret both stand at the start of the last
        // line treated, in front of its new prefix.
        EXPECT_EQ(anchor(editor), caret(editor));
        EXPECT_EQ(caret(editor), line_start(editor, c.caret_line));
    }
}

// The prefix depends on the mode: "//" for object source and "--" after of_set_sql. Only one is
// taken per run, so "////b" becomes "//b", and a prefix behind blanks or a TAB stays.
TEST(u_scilexer_lines, uncomment_takes_one_prefix_from_column_0) {
    struct Case {
        const char* name;
        bool sql;
        QString text;
        QString result;
    };
    // Lines that look similar must stay as they are: a single "/" is no prefix, and in SQL mode
    // "//b" is plain text. A line that is nothing but the prefix becomes empty and keeps its line
    // end.
    const Case cases[] = {
        {"object source", false, QStringLiteral("//a\n////b\n  //c\n/d\n\t//e\nf"),
         QStringLiteral("a\n//b\n  //c\n/d\n\t//e\nf")},
        {"sql", true, QStringLiteral("--a\n//b\n----c\n -- d"),
         QStringLiteral("a\n//b\n--c\n -- d")},
        {"a line of the prefix alone", false, QStringLiteral("//\n//"), QStringLiteral("\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        if (c.sql)
            editor.of_set_sql();
        set_text(editor, c.text);
        select(editor, 0, send(editor, QsciScintillaBase::SCI_GETLENGTH));
        editor.of_uncommentselected();
        EXPECT_EQ(text_of(editor), c.result);
        EXPECT_EQ(anchor(editor), caret(editor));
        // The caret goes to the last line of the selection even if nothing was taken from it, as
        // with "f" in the first case. None of these texts ends with a line end, so that line is
        // the last one in the document.
        EXPECT_EQ(caret(editor),
                  line_start(editor, send(editor, QsciScintillaBase::SCI_GETLINECOUNT) - 1));
    }
}

TEST(u_scilexer_lines, each_line_command_is_one_undo_step) {
    struct Case {
        const char* name;
        void (u_scilexer::*command)();
    };
    const Case cases[] = {
        {"comment", &u_scilexer::of_commentselected},
        {"uncomment", &u_scilexer::of_uncommentselected},
        {"indent", &u_scilexer::of_indentselected},
        {"unindent", &u_scilexer::of_unindentselected},
    };
    const QString original = QStringLiteral("//\ta\n\t//b\n//\t\tc\nd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        set_text(editor, original);
        // Drops whatever loading the text left in the history, so that the final SCI_CANUNDO check
        // sees the command's own steps alone.
        send(editor, QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        select(editor, 0, send(editor, QsciScintillaBase::SCI_GETLENGTH));
        (editor.*c.command)();
        EXPECT_NE(text_of(editor), original);
        // A single undo must bring back every line. If lines were changed in separate steps, part
        // of the change would remain here and SCI_CANUNDO would still report 1.
        send(editor, QsciScintillaBase::SCI_UNDO);
        EXPECT_EQ(text_of(editor), original);
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_CANUNDO), 0);
    }
}

TEST(u_scilexer_lines, indent_and_unindent_keep_the_selected_text_selected) {
    struct Case {
        const char* name;
        bool indent;
        QString text;
        long from, to;  // selection, anchor at `from`
        QString result;
        QString selected;  // the same text as before, with its TABs changed
    };
    // In "abc\ndef\n" positions 1 to 5 select "bc\nd". The TAB put in at 0 lies before the
    // selection and pushes its start to 2; the TAB of the second line lies inside, so "bc\n\td" is
    // selected. A selection starting at column 0 keeps its start and takes the first TAB in.
    const Case cases[] = {
        {"indent from column 0 takes the new TABs in", true, QStringLiteral("ab\n\ncd\nef"), 0, 6,
         QStringLiteral("\tab\n\t\n\tcd\nef"), QStringLiteral("\tab\n\t\n\tcd")},
        {"indent from inside the first line", true, QStringLiteral("abc\ndef\n"), 1, 5,
         QStringLiteral("\tabc\n\tdef\n"), QStringLiteral("bc\n\td")},
        {"indent ending at the start of a line", true, QStringLiteral("a\nb\nc\n"), 0, 4,
         QStringLiteral("\ta\n\tb\nc\n"), QStringLiteral("\ta\n\tb\n")},
        {"unindent takes one TAB, never blanks", false, QStringLiteral("\ta\n\t\tb\n  c\nd"), 0, 11,
         QStringLiteral("a\n\tb\n  c\nd"), QStringLiteral("a\n\tb\n  c\n")},
        {"unindent from behind the first TAB", false, QStringLiteral("\tabc\n\tdef"), 2, 7,
         QStringLiteral("abc\ndef"), QStringLiteral("bc\nd")},
        {"unindent with no TAB changes nothing", false, QStringLiteral("ab\n cd\nef"), 1, 7,
         QStringLiteral("ab\n cd\nef"), QStringLiteral("b\n cd\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        set_text(editor, c.text);
        select(editor, c.from, c.to);
        if (c.indent)
            editor.of_indentselected();
        else
            editor.of_unindentselected();
        EXPECT_EQ(text_of(editor), c.result);
        EXPECT_EQ(selected_text(editor), c.selected);
        // The anchor has to stay in front of the caret, so a later Shift+arrow still moves the end
        // of the selection.
        EXPECT_LT(anchor(editor), caret(editor));
    }
}

TEST(u_scilexer_lines, previous_tab_stop_is_the_nearest_one_left_of_the_caret) {
    struct Case {
        int tabwidth;
        QString line;
        long column;  // of the caret, before
        long target;  // column afterwards
    };
    const QString blanks = QStringLiteral(" ").repeated(16);
    // The target is (column - 1) / width * width in whole numbers, and column 0 stays. With width
    // 4, column 9 gives 8 / 4 * 4 = 8, while column 8, itself a tab stop, gives 7 / 4 * 4 = 4.
    const Case cases[] = {
        {4, blanks, 6, 4},
        {4, blanks, 2, 0},
        {4, blanks, 0, 0},
        {4, blanks, 3, 0},
        {4, blanks, 9, 8},
        {4, blanks, 10, 8},
        {4, blanks, 8, 4},
        {4, blanks, 4, 0},
        {3, blanks, 5, 3},
        {3, blanks, 2, 0},
        {8, blanks, 15, 8},
        {1, blanks, 5, 4},
        // TABs reach to the next tab stop: behind two of them is column 8.
        {4, QStringLiteral("\t\tx"), 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.tabwidth << ", column " << c.column);
        u_scilexer editor;
        set_text(editor, QStringLiteral("first line\n") + c.line + QStringLiteral("\nlast"));
        editor.of_settabwidth(static_cast<int16_t>(c.tabwidth));
        // Needs the tab width set above, because the columns behind a TAB depend on it. The ASSERT
        // then makes sure the caret really starts in the column the case names.
        const long from = send(editor, QsciScintillaBase::SCI_FINDCOLUMN, 1, c.column);
        ASSERT_EQ(send(editor, QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(from)),
                  c.column);
        select(editor, from, from);
        EXPECT_EQ(editor.of_gotoprevtab(), 0);
        EXPECT_EQ(anchor(editor), caret(editor));
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_LINEFROMPOSITION,
                       static_cast<unsigned long>(caret(editor))),
                  1);
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETCOLUMN,
                       static_cast<unsigned long>(caret(editor))),
                  c.target);
    }
}

TEST(u_scilexer_lines, previous_tab_stop_survives_a_tab_width_of_0) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("          x"));
    editor.of_settabwidth(0);
    select(editor, 7, 7);
    EXPECT_EQ(editor.of_gotoprevtab(), 0);
    // The test leaves open what width the setter keeps for 0 and asks for it. With a width of 4
    // the caret would go from 7 to 6 / 4 * 4 = 4; below 1 it must stay, and the branch also keeps
    // this test from dividing by 0.
    const long width = editor.of_gettabwidth();
    if (width >= 1) {
        EXPECT_EQ(caret(editor), (7 - 1) / width * width);
    } else {
        EXPECT_EQ(caret(editor), 7);
    }
}

TEST(u_scilexer_lines, a_command_over_many_lines_is_one_quiet_step) {
    // `prefix` + "line <n>" on every line, from the menus' commands and from
    // the keys.
    const auto lines = [](const QString& prefix) {
        QString text;
        for (int n = 0; n < 2000; ++n)
            text += prefix + QStringLiteral("line %1\n").arg(n);
        return text;
    };
    // The modifiers are captured by value because the returned function runs long after this call
    // has ended.
    const auto key = [](Qt::KeyboardModifiers m) {
        return [m](u_scilexer& e) { QTest::keyClick(&e, Qt::Key_Tab, m); };
    };
    // The comment commands leave the caret at the start of the last line
    // they treated; Tab and Shift+Tab keep the whole text selected.
    struct Case {
        const char* name;
        std::function<void(u_scilexer&)> run;
        QString before, after;
        bool keeps_selection;
    };
    const Case cases[] = {
        {"comment", &u_scilexer::of_commentselected, lines(QString()), lines(QStringLiteral("//")),
         false},
        {"uncomment", &u_scilexer::of_uncommentselected, lines(QStringLiteral("//")),
         lines(QString()), false},
        {"Tab", key(Qt::NoModifier), lines(QString()), lines(QStringLiteral("\t")), true},
        {"Shift+Tab", key(Qt::ShiftModifier), lines(QStringLiteral("\t")), lines(QString()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        set_text(editor, c.before);
        send(editor, QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // Makes the loaded text the unmodified state, so of_ismodified turns true with the command
        // and false again after the undo.
        send(editor, QsciScintillaBase::SCI_SETSAVEPOINT);
        select(editor, 0, send(editor, QsciScintillaBase::SCI_GETLENGTH));
        // Created after loading and selecting, so it counts only what the command itself causes.
        test::change_notices notices(editor);

        c.run(editor);
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, 1);  // the owner still hears of the change, once
        EXPECT_EQ(text_of(editor), c.after);
        EXPECT_TRUE(editor.of_ismodified());
        if (c.keeps_selection) {
            EXPECT_EQ(selection_start(editor), 0);
            EXPECT_EQ(selection_end(editor), send(editor, QsciScintillaBase::SCI_GETLENGTH));
        } else {
            EXPECT_EQ(anchor(editor), caret(editor));
            EXPECT_EQ(caret(editor), line_start(editor, 1999));
        }

        notices.reset();
        editor.of_undo();
        EXPECT_EQ(notices.modified, 0);
        EXPECT_EQ(notices.changed, 1);
        EXPECT_EQ(text_of(editor), c.before);
        EXPECT_FALSE(editor.of_canundo());
        EXPECT_FALSE(editor.of_ismodified());
        // The full event mask must be in force again, or later edits would go unreported.
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMODEVENTMASK),
                  QsciScintillaBase::SC_MODEVENTMASKALL);
    }
}

// No line starts with the prefix, and the one indented line starts with a blank, not a TAB. The
// counts cover both commands together, so neither may send a notice for a run without effect.
TEST(u_scilexer_lines, a_command_that_changes_nothing_says_nothing) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("a\n b\n"));
    select(editor, 0, send(editor, QsciScintillaBase::SCI_GETLENGTH));
    test::change_notices notices(editor);
    editor.of_uncommentselected();
    editor.of_unindentselected();
    EXPECT_EQ(notices.modified, 0);
    EXPECT_EQ(notices.changed, 0);
    EXPECT_EQ(text_of(editor), QStringLiteral("a\n b\n"));
}

}  // namespace tarnvik
