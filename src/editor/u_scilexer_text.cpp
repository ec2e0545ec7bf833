#include "u_scilexer.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>

#include "base/text_functions.h"
#include "editor/scintilla_guards.h"
#include "editor/scintilla_history.h"
#include "editor/scintilla_text.h"

// Text, caret, selection and encoding; edit verbs, clipboard, undo and case.
//
// The document is always UTF-8 (code page 65001, where the component starts):
// every text crosses as UTF-8 bytes, so lengths and positions are UTF-8 byte
// counts, and no character is lost on the way in or out. The encoding mode is
// kept for the owner to read; it no longer changes how the component stores
// the text, since an 8-bit code page would show every non-Latin-1 character
// of a QString as the wrong glyph.
namespace tarnvik {

namespace {

// Stops redrawing the edit window while a whole text is replaced, and always
// resumes it, whatever happens in between.
class redraw_off {
public:
    explicit redraw_off(QWidget* widget) : widget_(widget), was_(widget->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
    }
    ~redraw_off() { widget_->setUpdatesEnabled(was_); }
    redraw_off(const redraw_off&) = delete;
    redraw_off& operator=(const redraw_off&) = delete;

private:
    QWidget* widget_;
    bool was_;
};

}  // namespace

void u_scilexer::set_document_bytes(const QByteArray& bytes) {
    // SCI_SETTEXT reads up to the first zero byte; a text that holds one
    // (a binary byte in a loaded file) gets the rest appended, so that
    // nothing after it is cut off without a word.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero < 0) {
        SendScintilla(SCI_SETTEXT, 0UL, bytes.constData());
        return;
    }
    // Both steps are one change for undo, as a plain SCI_SETTEXT is.
    const undo_step step(*this);
    SendScintilla(SCI_SETTEXT, 0UL, bytes.constData());
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size() - zero),
                  bytes.constData() + zero);
}

void u_scilexer::of_settext(const QString& as_text) {
    const redraw_off guard(this);
    if (ie_encoding != text_encoding::ansi)
        of_setencoding(text_encoding::ansi);
    set_document_bytes(as_text.toUtf8());
}

void u_scilexer::of_settextw(const QString& as_text) {
    const redraw_off guard(this);
    // The text is UTF-8, so that is the mode it leaves (not UTF-16).
    if (ie_encoding == text_encoding::ansi)
        of_setencoding(text_encoding::utf8);
    set_document_bytes(as_text.toUtf8());
}

QString u_scilexer::of_gettext() {
    const int32_t ll_length = of_gettextlength() + 1;
    QByteArray lb_text(ll_length, '\0');
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(ll_length), lb_text.data());
    // The whole text, zero bytes inside it included.
    return QString::fromUtf8(lb_text.constData(), ll_length - 1);
}

int32_t u_scilexer::of_gettextlength() {
    return of_sendeditor(SCI_GETTEXTLENGTH);
}

int32_t u_scilexer::of_setencoding(text_encoding ae_encoding) {
    ie_encoding = ae_encoding;
    // Whatever the mode, the component keeps UTF-8: code page 0 would show
    // the UTF-8 bytes of every text as single characters.
    return of_sendeditor(SCI_SETCODEPAGE, SC_CP_UTF8);
}

text_encoding u_scilexer::of_getencoding() const {
    return ie_encoding;
}

int32_t u_scilexer::of_getcurrentline() {
    const int32_t caretpos = of_sendeditor(SCI_GETCURRENTPOS);
    return of_sendeditor(SCI_LINEFROMPOSITION, caretpos) + 1;
}

int32_t u_scilexer::of_getcurrentcolumn() {
    const int32_t caretpos = of_sendeditor(SCI_GETCURRENTPOS);
    return of_sendeditor(SCI_GETCOLUMN, caretpos) + 1;
}

int32_t u_scilexer::of_gotoline(int32_t al_line) {
    of_sendeditor(SCI_ENSUREVISIBLEENFORCEPOLICY, al_line - 1);
    return of_sendeditor(SCI_GOTOLINE, al_line - 1);
}

int32_t u_scilexer::of_gotopos(int32_t al_pos) {
    return of_sendeditor(SCI_GOTOPOS, al_pos - 1);
}

int32_t u_scilexer::of_selecttext(int32_t al_start, int32_t al_length) {
    of_sendeditor(SCI_SETSELECTIONSTART, al_start);
    return of_sendeditor(SCI_SETSELECTIONEND, al_start + al_length);
}

QString u_scilexer::of_getselectedtext() {
    // Zero characters included (the component's own copy makes them blanks),
    // so that a case change or a search taken from the selection gets the
    // text as it stands.
    return QString::fromUtf8(selected_bytes(*this));
}

int32_t u_scilexer::of_getselectedlength() {
    const int32_t end = of_sendeditor(SCI_GETSELECTIONEND);
    return end - of_sendeditor(SCI_GETSELECTIONSTART);
}

int32_t u_scilexer::of_inserttext(const QString& as_text) {
    QString text = as_text;
    return of_sendeditor(SCI_INSERTTEXT, -1, text);
}

int32_t u_scilexer::of_replaceselectedtext(const QString& as_text) {
    return static_cast<int32_t>(replace_selection(*this, as_text.toUtf8()));
}

bool u_scilexer::of_ismodified() {
    return of_sendeditor(SCI_GETMODIFY) > 0;
}

int32_t u_scilexer::of_setnotmodified() {
    of_sendeditor(SCI_EMPTYUNDOBUFFER);
    return of_sendeditor(SCI_SETSAVEPOINT);
}

// --- edit verbs, clipboard, undo and case ---------------------------------------

int32_t u_scilexer::of_cut() {
    return of_sendeditor(SCI_CUT);
}

int32_t u_scilexer::of_copy() {
    return of_sendeditor(SCI_COPY);
}

int32_t u_scilexer::of_paste() {
    return of_sendeditor(SCI_PASTE);
}

int32_t u_scilexer::of_undo() {
    return static_cast<int32_t>(take_history_step(*this, history_step::undo));
}

int32_t u_scilexer::of_redo() {
    return static_cast<int32_t>(take_history_step(*this, history_step::redo));
}

int32_t u_scilexer::of_selectall() {
    return of_sendeditor(SCI_SELECTALL);
}

int32_t u_scilexer::of_clear() {
    return of_sendeditor(SCI_CLEARALL);
}

int32_t u_scilexer::of_delete() {
    return of_replaceselectedtext(QString());
}

bool u_scilexer::of_canundo() {
    return of_sendeditor(SCI_CANUNDO) != 0;
}

bool u_scilexer::of_canredo() {
    return of_sendeditor(SCI_CANREDO) != 0;
}

bool u_scilexer::of_canpaste() {
    return of_sendeditor(SCI_CANPASTE) != 0;
}

bool u_scilexer::of_cancopy() {
    return of_getselectedlength() > 0;
}

int32_t u_scilexer::of_setovertype(bool ab_overtype) {
    return of_sendeditor(SCI_SETOVERTYPE, ab_overtype ? 1 : 0);
}

bool u_scilexer::of_isovertype() {
    return of_sendeditor(SCI_GETOVERTYPE) == 1;
}

int32_t u_scilexer::of_changecase(int16_t a_case) {
    const QString ls_value = of_getselectedtext();
    int32_t ll_result = 0;
    if (a_case == 2)
        ll_result = of_replaceselectedtext(ls_value.toLower());
    else if (a_case == 1)
        ll_result = of_replaceselectedtext(upper(ls_value));
    return ll_result;
}

int32_t u_scilexer::of_wordcap() {
    return of_replaceselectedtext(wordcap(of_getselectedtext()));
}

void u_scilexer::of_emptyclipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

}  // namespace tarnvik
