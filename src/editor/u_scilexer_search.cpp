#include "u_scilexer.h"

#include "editor/scintilla_guards.h"

// Find, replace all, mark all and the line markers of the source editor. The
// matching (case, whole word, word start) is Scintilla's; the editor chooses
// the flags, the range and what a hit does. Lengths are UTF-8 byte counts,
// the document's own positions.
namespace tarnvik {

namespace {

int32_t utf8_length(const QString& text) {
    return static_cast<int32_t>(text.toUtf8().size());
}

// Searches the target from `start` to the end of the text; the hit, or -1.
int32_t search_from(u_scilexer& editor, int32_t start, int32_t length, const QString& text) {
    editor.of_sendeditor(QsciScintillaBase::SCI_SETTARGETSTART, start);
    editor.of_sendeditor(QsciScintillaBase::SCI_SETTARGETEND,
                         editor.of_sendeditor(QsciScintillaBase::SCI_GETLENGTH));
    QString search = text;
    return editor.of_sendeditor(QsciScintillaBase::SCI_SEARCHINTARGET, length, search);
}

}  // namespace

int32_t u_scilexer::search_flags(bool ab_matchcase, bool ab_wholeword, bool ab_wordstart) {
    int32_t flags = 0;
    if (ab_matchcase)
        flags += scfind_matchcase;
    if (ab_wholeword)
        flags += scfind_wholeword;
    if (ab_wordstart)
        flags += scfind_wordstart;
    return flags;
}

bool u_scilexer::of_rangematches(int32_t al_start, int32_t al_end, const QString& as_findstring,
                                 bool ab_matchcase, bool ab_wholeword, bool ab_wordstart) {
    const int32_t n = utf8_length(as_findstring);
    if (n == 0 || al_end - al_start != n)
        return false;
    // A search confined to the range: it must find the text at the range's
    // start. The word tests look at the characters around it.
    of_sendeditor(SCI_SETSEARCHFLAGS, search_flags(ab_matchcase, ab_wholeword, ab_wordstart));
    of_sendeditor(SCI_SETTARGETSTART, al_start);
    of_sendeditor(SCI_SETTARGETEND, al_end);
    QString search = as_findstring;
    return of_sendeditor(SCI_SEARCHINTARGET, n, search) == al_start;
}

bool u_scilexer::of_find(const QString& as_findstring, bool ab_matchcase, bool ab_wholeword,
                         bool ab_wordstart, bool ab_backwards) {
    const int32_t n = utf8_length(as_findstring);
    if (n == 0)
        return false;
    of_sendeditor(SCI_SETSEARCHFLAGS, search_flags(ab_matchcase, ab_wholeword, ab_wordstart));

    // Forward from the end of the selection, backward from its start, so
    // that a selection made from right to left is neither found again nor
    // skipped over; without a selection both are the caret.
    int32_t start = 0;
    int32_t end = 0;
    if (ab_backwards) {
        start = of_sendeditor(SCI_GETSELECTIONSTART);
        end = 0;
    } else {
        start = of_sendeditor(SCI_GETSELECTIONEND);
        end = of_sendeditor(SCI_GETLENGTH);
    }
    // A target that runs from a higher to a lower position searches backward.
    of_sendeditor(SCI_SETTARGETSTART, start);
    of_sendeditor(SCI_SETTARGETEND, end);
    QString search = as_findstring;
    const int32_t hit = of_sendeditor(SCI_SEARCHINTARGET, n, search);
    if (hit == -1)
        return false;

    const int32_t line = of_sendeditor(SCI_LINEFROMPOSITION, hit);
    of_sendeditor(SCI_ENSUREVISIBLE, line);
    of_sendeditor(SCI_SETSEL, hit, hit + n);
    return true;
}

int32_t u_scilexer::of_replaceall(const QString& as_findstring, const QString& as_replacestring,
                                  bool ab_matchcase, bool ab_wholeword, bool ab_wordstart) {
    const int32_t n = utf8_length(as_findstring);
    if (n == 0)
        return 0;
    const int32_t replacement_length = utf8_length(as_replacestring);
    of_sendeditor(SCI_SETSEARCHFLAGS, search_flags(ab_matchcase, ab_wholeword, ab_wordstart));

    quiet_edits quiet(*this);
    const undo_step step(*this);
    int32_t count = 0;
    int32_t hit = search_from(*this, 0, n, as_findstring);
    while (hit > -1) {
        // The target is the hit; each search starts behind the last
        // replacement, so a replacement is never searched again.
        QString replacement = as_replacestring;
        of_sendeditor(SCI_REPLACETARGET, replacement_length, replacement);
        quiet.changed();
        ++count;
        const int32_t start = hit + replacement_length;
        hit = search_from(*this, start, n, as_findstring);
        if (hit > -1 && hit < start)
            break;  // never search backward: the pass ends
    }
    return count;
}

int32_t u_scilexer::of_findall(const QString& as_findstring, bool ab_matchcase, bool ab_wholeword,
                               bool ab_wordstart) {
    const int32_t n = utf8_length(as_findstring);
    if (n == 0)
        return 0;
    of_sendeditor(SCI_SETSEARCHFLAGS, search_flags(ab_matchcase, ab_wholeword, ab_wordstart));

    const quiet_modifications quiet(*this);
    const int32_t red = of_color(QStringLiteral("Red"));
    int32_t count = 0;
    int32_t hit = search_from(*this, 0, n, as_findstring);
    while (hit > -1) {
        const int32_t line = of_sendeditor(SCI_LINEFROMPOSITION, hit);
        of_sendeditor(SCI_ENSUREVISIBLE, line);
        of_markeradd(SC_MARK_CIRCLE, line + 1, red);
        if (count == 0)
            of_sendeditor(SCI_SETSEL, hit, hit + n);
        ++count;
        const int32_t start = hit + n;
        hit = search_from(*this, start, n, as_findstring);
        if (hit > -1 && hit < start)
            break;
    }
    return count;
}

int32_t u_scilexer::of_markeradd(int32_t al_type, int32_t al_line, int32_t al_color) {
    of_sendeditor(SCI_MARKERDEFINE, marker_num, al_type);
    of_sendeditor(SCI_MARKERSETBACK, marker_num, al_color);
    return of_sendeditor(SCI_MARKERADD, al_line - 1, marker_num);
}

int32_t u_scilexer::of_markerdelete(int32_t al_linenumber) {
    return of_sendeditor(SCI_MARKERDELETE, al_linenumber - 1, marker_num);
}

int32_t u_scilexer::of_markerdeleteall() {
    return of_sendeditor(SCI_MARKERDELETEALL, marker_num);
}

bool u_scilexer::of_markeractive(int32_t al_linenumber) {
    // The mask of every marker on the line: any marker counts.
    return of_sendeditor(SCI_MARKERGET, al_linenumber - 1, marker_num) != 0;
}

int32_t u_scilexer::of_markernext(int32_t al_linenumber) {
    // The 0-based line al_linenumber is the one below the given line.
    return of_sendeditor(SCI_MARKERNEXT, al_linenumber, marker_mask) + 1;
}

int32_t u_scilexer::of_markerprev(int32_t al_linenumber) {
    return of_sendeditor(SCI_MARKERPREVIOUS, al_linenumber - 2, marker_mask) + 1;
}

}  // namespace tarnvik
