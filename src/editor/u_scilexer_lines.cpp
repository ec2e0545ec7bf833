#include "u_scilexer.h"

#include "editor/scintilla_guards.h"

// Line commands of the source editor: comment, uncomment, indent and
// unindent the lines a selection touches, and step back to a tab stop.
// Positions, lines and columns here are Scintilla's own, from 0.
//
// A command edits each line on its own, so that markers and folds stay on
// their lines; over a whole text that is one edit per line, made with the
// modification notices off (quiet_edits) as one undo step.
namespace tarnvik {

namespace {

// The lines a selection touches: a selection that ends exactly at the start
// of a line leaves that line out, so `last` may be `first` - 1.
struct line_range {
    int32_t selstart = 0;
    int32_t selend = 0;
    int32_t first = 0;
    int32_t last = -1;
};

line_range selected_lines(u_scilexer& editor) {
    line_range r;
    r.selstart = editor.of_sendeditor(QsciScintillaBase::SCI_GETSELECTIONSTART);
    r.first = editor.of_sendeditor(QsciScintillaBase::SCI_LINEFROMPOSITION, r.selstart);
    r.selend = editor.of_sendeditor(QsciScintillaBase::SCI_GETSELECTIONEND);
    r.last = editor.of_sendeditor(QsciScintillaBase::SCI_LINEFROMPOSITION, r.selend);
    if (editor.of_sendeditor(QsciScintillaBase::SCI_POSITIONFROMLINE, r.last) == r.selend)
        --r.last;
    return r;
}

// The text of a line, its line end included.
QString line_text(u_scilexer& editor, int32_t line) {
    const int32_t length = editor.of_sendeditor(QsciScintillaBase::SCI_LINELENGTH, line);
    QString text(length, QLatin1Char(' '));
    editor.of_sendeditor(QsciScintillaBase::SCI_GETLINE, line, text);
    return text;
}

// Deletes `length` bytes at `position`.
void delete_at(u_scilexer& editor, int32_t position, int32_t length) {
    editor.of_sendeditor(QsciScintillaBase::SCI_SETTARGETSTART, position);
    editor.of_sendeditor(QsciScintillaBase::SCI_SETTARGETEND, position + length);
    QString nothing;
    editor.of_sendeditor(QsciScintillaBase::SCI_REPLACETARGET, 0, nothing);
}

void insert_at(u_scilexer& editor, int32_t position, const QString& text) {
    QString inserted = text;
    editor.of_sendeditor(QsciScintillaBase::SCI_INSERTTEXT, position, inserted);
}

// Selects from `start` to `end` with the caret at `end`.
void select(u_scilexer& editor, int32_t start, int32_t end) {
    editor.of_sendeditor(QsciScintillaBase::SCI_SETSELECTIONSTART, start);
    editor.of_sendeditor(QsciScintillaBase::SCI_SETSELECTIONEND, end);
}

const QString tab = QStringLiteral("\t");

}  // namespace

void u_scilexer::of_commentselected() {
    const line_range r = selected_lines(*this);
    {
        quiet_edits quiet(*this);
        const undo_step step(*this);
        // At column 0, in front of any indentation, on every line of the range.
        for (int32_t line = r.first; line <= r.last; ++line) {
            insert_at(*this, of_sendeditor(SCI_POSITIONFROMLINE, line), is_commentchar);
            if (!is_commentchar.isEmpty())
                quiet.changed();
        }
    }
    of_sendeditor(SCI_SETSEL, -1, of_sendeditor(SCI_POSITIONFROMLINE, r.last));
}

void u_scilexer::of_uncommentselected() {
    const line_range r = selected_lines(*this);
    const int32_t prefix_bytes = static_cast<int32_t>(is_commentchar.toUtf8().size());
    {
        quiet_edits quiet(*this);
        const undo_step step(*this);
        // One prefix at column 0 per line; a prefix after blanks stays.
        for (int32_t line = r.first; line <= r.last; ++line) {
            if (!is_commentchar.isEmpty() && line_text(*this, line).startsWith(is_commentchar)) {
                delete_at(*this, of_sendeditor(SCI_POSITIONFROMLINE, line), prefix_bytes);
                quiet.changed();
            }
        }
    }
    of_sendeditor(SCI_SETSEL, -1, of_sendeditor(SCI_POSITIONFROMLINE, r.last));
}

void u_scilexer::of_indentselected() {
    const line_range r = selected_lines(*this);
    int32_t inserted = 0;
    bool start_moves = false;
    {
        quiet_edits quiet(*this);
        const undo_step step(*this);
        for (int32_t line = r.first; line <= r.last; ++line) {
            const int32_t p = of_sendeditor(SCI_POSITIONFROMLINE, line);
            if (line == r.first)
                start_moves = r.selstart > p;
            insert_at(*this, p, tab);
            quiet.changed();
            ++inserted;
        }
    }
    // The selection keeps its text: a start inside its line moves with the
    // TAB put in front of it, a start at column 0 takes the TAB in; the end
    // lies behind every TAB put in.
    select(*this, r.selstart + (start_moves ? 1 : 0), r.selend + inserted);
}

void u_scilexer::of_unindentselected() {
    const line_range r = selected_lines(*this);
    int32_t removed = 0;
    bool start_moves = false;
    {
        quiet_edits quiet(*this);
        const undo_step step(*this);
        // One leading TAB per line; leading blanks stay.
        for (int32_t line = r.first; line <= r.last; ++line) {
            if (!line_text(*this, line).startsWith(tab))
                continue;
            const int32_t p = of_sendeditor(SCI_POSITIONFROMLINE, line);
            if (line == r.first)
                start_moves = r.selstart > p;
            delete_at(*this, p, 1);
            quiet.changed();
            ++removed;
        }
    }
    select(*this, r.selstart - (start_moves ? 1 : 0), r.selend - removed);
}

int16_t u_scilexer::of_gotoprevtab() {
    const int32_t caretpos = of_sendeditor(SCI_GETCURRENTPOS);
    const int32_t ll_line = of_sendeditor(SCI_LINEFROMPOSITION, caretpos);
    const int32_t ll_column = of_sendeditor(SCI_GETCOLUMN, caretpos);
    const int32_t ll_tabwidth = of_sendeditor(SCI_GETTABWIDTH);
    // Without tab stops there is nothing to step back to.
    if (ll_tabwidth < 1)
        return 0;
    // The nearest tab stop left of the caret: from a tab stop the one
    // before it, from between two stops the lower one, from column 0 none.
    const int32_t ll_newcol = ll_column > 0 ? (ll_column - 1) / ll_tabwidth * ll_tabwidth : 0;
    const int32_t ll_newpos = of_sendeditor(SCI_FINDCOLUMN, ll_line, ll_newcol);
    return static_cast<int16_t>(of_sendeditor(SCI_GOTOPOS, ll_newpos));
}

}  // namespace tarnvik
