/*
 * Drives one Scintilla edit window by numbered messages: the setters, edit verbs and questions
 * mostly go through send, or through sendmessagestring when text travels, and many answers are cut
 * to 16 bits on the way back. Construction points il_sci at the object itself; while it is null,
 * both send forms answer 0. The border name is state shared by the style and size methods, and the
 * margin colour is shared by its setter and the line number switch. The save methods meet in one
 * writer, which checks the target, encodes the text, writes it and then sets the save point.
 */
#include "uo_pbnotepad.h"

#include <QByteArray>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

#include "app/unv_filesystem.h"
#include "base/regular_file.h"
#include "base/text_codec.h"
#include "base/whole_write.h"
#include "editor/mixed_direction_runs.h"
#include "editor/scintilla_history.h"
#include "editor/scintilla_text.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

constexpr int32_t gwl_exstyle = -20;

// The low 16 bits of a window's answer, as an integer result keeps them.
int16_t low16(int32_t answer) {
    // Larger answers wrap instead of being clamped: 65536 becomes 0 and 40000 becomes -25536. Line
    // and column queries therefore return the full 32 bits and do not pass through here.
    return static_cast<int16_t>(answer);
}

}  // namespace

uo_pbnotepad::uo_pbnotepad(QWidget* parent) : uo_scintilla(parent) {
    // A virtual call made during construction runs this class's version, even when a derived class
    // overrides it.
    constructor();
}

uo_pbnotepad::~uo_pbnotepad() = default;

int32_t uo_pbnotepad::constructor() {
    // A plain pointer to the object itself, not an owned window, so the destructor has nothing to
    // release.
    il_sci = this;
    return 0;
}

// --- the send forms ---------------------------------------------------------

int32_t uo_pbnotepad::send(int32_t msg, int32_t wp, int32_t lp) const {
    if (il_sci == nullptr)
        return 0;
    // The casts keep a wp of -1 as all one bits, which the component reads as position -1.
    return static_cast<int32_t>(il_sci->SendScintilla(
        static_cast<uint16_t>(msg), static_cast<unsigned long>(wp), static_cast<long>(lp)));
}

int32_t uo_pbnotepad::sendmessagestring(QsciScintillaBase* hwnd, int32_t msg, int32_t wp,
                                        QString& lp) const {
    if (hwnd == nullptr)
        return 0;
    return static_cast<int32_t>(
        send_text_buffer(*hwnd, static_cast<uint16_t>(msg), static_cast<unsigned long>(wp), lp));
}

int32_t uo_pbnotepad::setwindowlong(QsciScintillaBase* hwnd, int32_t nindex, int32_t dwnewlong) {
    // Only the extended style is handled; any other index changes nothing and answers 0, the same
    // value as a window that had no edge.
    if (hwnd == nullptr || nindex != gwl_exstyle)
        return 0;
    // Read before the frame changes below, since the answer is the style that was replaced: 512
    // for a sunken frame, otherwise 0.
    const int32_t previous = hwnd->frameShadow() == QFrame::Sunken ? ws_ex_clientedge : 0;
    // The client edge is the sunken two-pixel edge; without it the window has none.
    if ((dwnewlong & ws_ex_clientedge) != 0)
        hwnd->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    else
        hwnd->setFrameStyle(QFrame::NoFrame);
    return previous;
}

int32_t uo_pbnotepad::setwindowpos(QsciScintillaBase* hwnd, int32_t, int32_t left, int32_t top,
                                   int32_t nwidth, int32_t nheight, int32_t) {
    // place_window acts on this object, so a pointer to any other window is turned away.
    if (hwnd != this)
        return 0;
    // Negative sizes become 0. With the "xp" border a width of 3 pixels arrives here as -1 and
    // gives an empty rectangle.
    place_window(QRect(left, top, std::max(nwidth, 0), std::max(nheight, 0)));
    return 1;
}

// --- styles, font, lexer and keyword sets ----------------------------------

int16_t uo_pbnotepad::of_setcolorcomments(int32_t al_color) {
    // Block, line and documentation comments are three separate lexer styles, so each needs the
    // colour for comments to look alike.
    send(sci_stylesetfore, sce_c_comment, al_color);
    send(sci_stylesetfore, sce_c_commentline, al_color);
    send(sci_stylesetfore, sce_c_commentdoc, al_color);
    return 1;
}

int16_t uo_pbnotepad::of_setcolorkeywords(int32_t al_color) {
    // Colours the words of keyword set 0, which of_setkeywords fills.
    return low16(send(sci_stylesetfore, sce_c_word, al_color));
}

int16_t uo_pbnotepad::of_setcolorstring(int32_t al_color) {
    // Text in single quotes and text in double quotes have separate styles; both get the same
    // colour.
    send(sci_stylesetfore, sce_c_character, al_color);
    send(sci_stylesetfore, sce_c_string, al_color);
    return 1;
}

int16_t uo_pbnotepad::of_setcolornumber(int32_t al_color) {
    return low16(send(sci_stylesetfore, sce_c_number, al_color));
}

int16_t uo_pbnotepad::of_setcoloropenstring(int32_t al_color) {
    // This style marks a string that is still open at the end of its line.
    return low16(send(sci_stylesetfore, sce_c_stringeol, al_color));
}

int16_t uo_pbnotepad::of_setcolordatatypes(int32_t al_color) {
    // Colours the words of keyword set 1, which of_setdatatypes fills.
    return low16(send(sci_stylesetfore, sce_c_word2, al_color));
}

int16_t uo_pbnotepad::of_setcolorselected(int32_t al_color) {
    mixed_direction_runs::set_selection_back(*this, al_color);
    return 0;  // the component's answer to a colour set
}

int16_t uo_pbnotepad::of_setcolormargin(int32_t al_color) {
    // Remembered because hiding the line numbers paints the margin white; of_showlinenumbers
    // brings this colour back.
    il_margincolor = al_color;
    return low16(send(sci_stylesetback, style_linenumber, al_color));
}

int16_t uo_pbnotepad::of_setfont(const QString& as_font) {
    // sendmessagestring writes the buffer back into its string, so it needs a modifiable copy; the
    // caller's text stays untouched. The other text setters copy for the same reason.
    QString font = as_font;
    return low16(sendmessagestring(il_sci, sci_stylesetfont, style_default, font));
}

int16_t uo_pbnotepad::of_setlanguage(const QString& as_language) {
    QString language = as_language;
    // Choose the language before filling the keyword sets, as Scintilla hands keyword lists to the
    // current lexer.
    return low16(sendmessagestring(il_sci, sci_setlexerlanguage, 0, language));
}

int16_t uo_pbnotepad::of_setkeywords(const QString& as_keywords) {
    QString keywords = as_keywords;
    return low16(sendmessagestring(il_sci, sci_setkeywords, 0, keywords));
}

int16_t uo_pbnotepad::of_setdatatypes(const QString& as_datatypes) {
    QString datatypes = as_datatypes;
    return low16(sendmessagestring(il_sci, sci_setkeywords, 1, datatypes));
}

QString uo_pbnotepad::of_getkeywords() {
    // Each literal ends in a blank, so the last word of one row does not run into the first word
    // of the next. Keep that blank when editing the rows.
    return QStringLiteral(
        "alias and autoinstantiate call case catch choose close commit connect constant continue "
        "create cursor declare delete describe descriptor destroy disconnect do dynamic else "
        "elseif end enumerated event execute exit external false fetch finally first for forward "
        "from function global goto halt if immediate indirect insert into intrinsic is last "
        "library loop next not of on open or parent post prepare prior private privateread "
        "privatewrite procedure protected protectedread protectedwrite prototypes public readonly "
        "ref return rollback rpcfunc select selectblob shared static step subroutine super system "
        "systemread systemwrite then this throw throws to trigger true try type until update "
        "updateblob using variables while with within _debug ");
}

QString uo_pbnotepad::of_getdatatypes() {
    return QStringLiteral(
        "blob longlong boolean long char character real date string datetime time decimal dec "
        "unsignedinteger unsignedint uint double unsignedlong ulong integer int ");
}

// --- text, caret and focus ----------------------------------------------------

int16_t uo_pbnotepad::of_settext(const QString& as_text) {
    QString text = as_text;
    sendmessagestring(il_sci, sci_settext, static_cast<int32_t>(as_text.size()), text);
    // The new text becomes the unmodified state. The undo history is not emptied here;
    // of_emptyundobuffer does that.
    of_setnotmodified();
    return 1;
}

QString uo_pbnotepad::of_gettext() {
    // A buffer one byte longer than the document; the window writes the
    // document and a zero into it.
    const int32_t ll_length = send(sci_gettextlength, 0, 0) + 1;
    // Blanks take one byte each in UTF-8, so the string's length equals the bytes reserved. A
    // document holding just "é" is 2 bytes long: 3 blanks go in and one character comes back.
    QString ls_text(ll_length, QLatin1Char(' '));
    sendmessagestring(il_sci, sci_gettext, ll_length, ls_text);
    return ls_text;
}

QString uo_pbnotepad::of_getselectedtext() {
    // Every range of the selection, zero characters included.
    if (il_sci == nullptr)
        return QString();
    return QString::fromUtf8(selected_bytes(*il_sci));
}

int16_t uo_pbnotepad::of_inserttext(const QString& as_text) {
    QString text = as_text;
    // Position -1 stands for the caret.
    return low16(sendmessagestring(il_sci, sci_inserttext, -1, text));
}

int16_t uo_pbnotepad::of_replaceselectedtext(const QString& as_text) {
    if (il_sci == nullptr)
        return 0;
    return low16(static_cast<int32_t>(replace_selection(*il_sci, as_text.toUtf8())));
}

int16_t uo_pbnotepad::of_gotoline(int32_t al_line) {
    return low16(send(sci_gotoline, al_line - 1, 0));
}

int32_t uo_pbnotepad::of_getcurrentline() {
    const int32_t caretpos = send(sci_getcurrentpos, 0, 0);
    return send(sci_linefromposition, caretpos, 0) + 1;
}

int32_t uo_pbnotepad::of_getcurrentcolumn() {
    const int32_t caretpos = send(sci_getcurrentpos, 0, 0);
    // The component counts columns with tabs expanded. With a tab width of 4, a caret right behind
    // one leading tab is in column 4, and the result is 5.
    return send(sci_getcolumn, caretpos, 0) + 1;
}

int16_t uo_pbnotepad::of_setfocus() {
    // Focus alone: a click to take it would move the caret and drop the
    // selection.
    if (il_sci != nullptr)
        il_sci->setFocus(Qt::OtherFocusReason);
    return 1;
}

// --- edit verbs, undo and modified state ---------------------------------------

int16_t uo_pbnotepad::of_undo() {
    if (il_sci == nullptr)
        return 0;
    return low16(static_cast<int32_t>(take_history_step(*il_sci, history_step::undo)));
}

int16_t uo_pbnotepad::of_redo() {
    if (il_sci == nullptr)
        return 0;
    return low16(static_cast<int32_t>(take_history_step(*il_sci, history_step::redo)));
}

int16_t uo_pbnotepad::of_cut() {
    return low16(send(sci_cut, 0, 0));
}

int16_t uo_pbnotepad::of_copy() {
    return low16(send(sci_copy, 0, 0));
}

int16_t uo_pbnotepad::of_paste() {
    return low16(send(sci_paste, 0, 0));
}

int16_t uo_pbnotepad::of_clear() {
    // Deletes the selection, not the document; u_scilexer has a method of the same name that
    // empties the whole text.
    return low16(send(sci_clear, 0, 0));
}

int16_t uo_pbnotepad::of_selectall() {
    return low16(send(sci_selectall, 0, 0));
}

int16_t uo_pbnotepad::of_emptyundobuffer() {
    return low16(send(sci_emptyundobuffer, 0, 0));
}

int16_t uo_pbnotepad::of_setundocollection(bool ab_flag) {
    // Edits made while collection is off are not recorded, so older steps may no longer fit the
    // text. Empty the undo buffer when switching it off.
    return low16(send(sci_setundocollection, ab_flag ? 1 : 0, 0));
}

int16_t uo_pbnotepad::of_setnotmodified() {
    // Keeps the undo history, unlike the method of the same name in u_scilexer. Undoing past this
    // point makes the text count as modified again.
    return low16(send(sci_setsavepoint, 0, 0));
}

bool uo_pbnotepad::of_ismodified() {
    return send(sci_getmodify, 0, 0) > 0;
}

bool uo_pbnotepad::of_canundo() {
    return send(sci_canundo, 0, 0) > 0;
}

bool uo_pbnotepad::of_canredo() {
    return send(sci_canredo, 0, 0) > 0;
}

bool uo_pbnotepad::of_canpaste() {
    return send(sci_canpaste, 0, 0) > 0;
}

bool uo_pbnotepad::of_cancopy() {
    const int32_t end = send(sci_getselectionend, 0, 0);
    const int32_t start = send(sci_getselectionstart, 0, 0);
    // The component reports start and end in document order, so a selection made backwards also
    // gives a positive difference.
    return end - start > 0;
}

void uo_pbnotepad::keyPressEvent(QKeyEvent* event) {
    // The component's undo and redo keys take the quiet step of of_undo and
    // of_redo.
    if (take_history_key(
            *event, [this] { of_undo(); }, [this] { of_redo(); }))
        return;
    // Reached just for keys that were not taken as undo or redo; passing those on too could take a
    // second step.
    uo_scintilla::keyPressEvent(event);
}

// --- border, size, tab width, font and line numbers ------------------------------

int16_t uo_pbnotepad::of_setborderstyle(const QString& as_border) {
    // Stored in lower case because the comparisons here and in of_resize are exact.
    is_border = as_border.toLower();
    if (is_border == QStringLiteral("xp") || is_border == QStringLiteral("none"))
        setwindowlong(il_sci, gwl_exstyle, 0);
    else if (is_border == QStringLiteral("lowered"))
        setwindowlong(il_sci, gwl_exstyle, ws_ex_clientedge);
    // Sized narrower first and then to its own size, so that the window
    // lays itself out again for the new edge.
    const int32_t width = unit_width();
    // Both sizes are read before the first of_resize, which makes the window narrower.
    const int32_t height = unit_height();
    of_resize(static_cast<int16_t>(width - 10), static_cast<int16_t>(height));
    of_resize(static_cast<int16_t>(width), static_cast<int16_t>(height));
    return 1;
}

int16_t uo_pbnotepad::of_resize(int16_t al_width, int16_t al_height) {
    // The size comes in window units, but the border offsets below are pixels, so the conversion
    // has to come first.
    const QSize size = units_to_pixels(QSize(al_width, al_height));
    const int32_t width = size.width();
    const int32_t height = size.height();
    // The "xp" border leaves 2 pixels free on each side: 100 by 50 pixels becomes 96 by 46 at 2,
    // 2. The other two styles fill the size from 0, 0, so resizing also moves the window to its
    // parent's corner. An unknown border name places nothing.
    if (is_border == QStringLiteral("xp"))
        setwindowpos(il_sci, 0, 2, 2, width - 4, height - 4, 0);
    else if (is_border == QStringLiteral("none") || is_border == QStringLiteral("lowered"))
        setwindowpos(il_sci, 0, 0, 0, width, height, 0);
    return 1;
}

int16_t uo_pbnotepad::of_settabwidth(int16_t ai_tabwidth) {
    return low16(send(sci_settabwidth, ai_tabwidth, 0));
}

int16_t uo_pbnotepad::of_setfontsize(int16_t ai_size) {
    return low16(send(sci_stylesetsize, style_default, ai_size));
}

int16_t uo_pbnotepad::of_setfontbold(bool ab_bold) {
    return low16(send(sci_stylesetbold, style_default, ab_bold ? 1 : 0));
}

int16_t uo_pbnotepad::of_setfontitalic(bool ab_italic) {
    return low16(send(sci_stylesetitalic, style_default, ab_italic ? 1 : 0));
}

int16_t uo_pbnotepad::of_showlinenumbers(bool ab_show) {
    if (ab_show) {
        // Margin 0 holds the line numbers and margin 1 is the gap beside the text; widths are in
        // pixels.
        send(sci_setmarginwidthn, 0, 45);
        send(sci_stylesetback, style_linenumber, il_margincolor);
        send(sci_setmarginwidthn, 1, 8);
    } else {
        // il_margincolor is left alone here, so showing the numbers again restores the chosen
        // colour.
        send(sci_setmarginwidthn, 0, 0);
        send(sci_stylesetback, style_linenumber, 16777215);  // white
        send(sci_setmarginwidthn, 1, 17);
    }
    return 1;
}

// --- files -----------------------------------------------------------------------

namespace {

// Returns false so that a caller can report the failure and pass it on in one statement.
bool refuse_write(const QString& text) {
    message_box(QStringLiteral("FileWrite"), text, msg_icon::stop_sign);
    return false;
}

// Only a regular file is replaced: a folder, a pipe or a device is named in a
// message and left alone.
bool is_writable_kind(const QString& path) {
    const file_kind kind = kind_of_file(path);
    // A missing file is accepted because the write creates it.
    if (kind == file_kind::regular || kind == file_kind::missing)
        return true;
    return refuse_write(not_a_file_text(path, kind));
}

}  // namespace

bool uo_pbnotepad::write_text(const QString& as_file) {
    if (!is_writable_kind(as_file))
        return false;
    // The old file stays as it was unless the whole text reaches the disk.
    const whole_file written = write_file_whole(as_file, encode_ansi(of_gettext()));
    if (!written)
        return refuse_write(cannot_write_text(as_file, written.reason));
    // Set after the write has succeeded; any earlier, a failed save would leave the text marked as
    // unmodified.
    of_setnotmodified();
    return true;
}

int16_t uo_pbnotepad::of_saveas() {
    QString ls_path;
    QString ls_file;
    // The dialog starts in the user's documents folder and adds no extension
    // of its own (the blank one it is given stands for none).
    const int li_rc =
        get_file_save_name(QStringLiteral("Select File"), ls_path, ls_file, QString(),
                           QStringLiteral("All Files (*.*),*.*"),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Any answer but 1 counts as a cancelled dialog.
    if (li_rc != 1)
        return 0;
    // A chosen folder or device is refused before any question.
    if (!is_writable_kind(ls_path))
        return -1;
    // A new file skips the question. Answer 2 is the second button, No, and leaves the existing
    // file as it is.
    if (QFileInfo::exists(ls_path) &&
        message_box(QStringLiteral("File Exists"),
                    QStringLiteral("Replace existing ") + ls_file + QStringLiteral("?"),
                    msg_icon::question, msg_buttons::yes_no, 2) == 2)
        return 0;
    // write_text checks the kind of file again, since the other save methods reach it without the
    // check above.
    if (!write_text(ls_path))
        return -1;
    // Kept after a successful write, so the next of_save goes to this file and a failed attempt
    // leaves the former name in place.
    is_file = ls_path;
    return 1;
}

int16_t uo_pbnotepad::of_saveas(const QString& as_file) {
    // Replaces an existing file without asking; the question belongs to the dialog form.
    if (!write_text(as_file))
        return -1;
    is_file = as_file;
    return 1;
}

int16_t uo_pbnotepad::of_save() {
    // Without a file name the dialog form takes over, so of_save can also answer 0 for a cancelled
    // dialog.
    if (is_file.trimmed().isEmpty())
        return of_saveas();
    return write_text(is_file) ? 1 : -1;
}

int16_t uo_pbnotepad::of_printpreview(const QString&, bool) {
    return 1;
}

// --- utilities ------------------------------------------------------------------

int16_t uo_pbnotepad::of_bitwiseand(int32_t al_value1, int32_t al_value2) {
    // Bit 16 becomes the sign, so 32768 AND 32768 gives -32768: compare the result with 0 rather
    // than testing for a positive value. Higher bits are dropped; of_getbit can read those.
    return low16(al_value1 & al_value2);
}

bool uo_pbnotepad::of_getbit(int32_t al_decimal, int16_t ai_bit) {
    // Keeps the shift below within 0 to 31, as shifting a 32-bit value by 32 or more is undefined.
    if (ai_bit < 1 || ai_bit > 32)
        return false;
    // The unsigned cast makes the shift fill with zeros for negative values. For the value 5, bit
    // 3 gives 5 >> 2 = 1, so true; bit 2 gives 5 >> 1 = 2, whose lowest bit is 0, so false.
    return ((static_cast<uint32_t>(al_decimal) >> (ai_bit - 1)) & 1U) != 0;
}

QString uo_pbnotepad::of_replace(QString as_source, const QString& as_old, const QString& as_new) {
    // An empty search text matches at every position, so the loop below would not end with a
    // non-empty replacement.
    if (as_old.isEmpty())
        return as_source;
    // Each search starts behind the text just put in, so inserted text is
    // never searched again and the loop ends.
    qsizetype start = as_source.indexOf(as_old, 0, Qt::CaseInsensitive);
    while (start >= 0) {
        as_source.replace(start, as_old.size(), as_new);
        // Replacing "a" by "aa" in "aA" gives "aaA", then searches from 2, finds "A" and gives
        // "aaaa"; the search from 4 finds nothing.
        start = as_source.indexOf(as_old, start + as_new.size(), Qt::CaseInsensitive);
    }
    return as_source;
}

}  // namespace tarnvik
