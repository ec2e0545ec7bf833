#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "app/n_appobject.h"

namespace tarnvik {

// The edit window's notification record: twenty signed 32-bit fields, as the
// sheet hands them to wm_notify. Only the fields a notification carries are
// filled; the rest stay 0.
struct scnotification {
    int32_t hwndfrom = 0;
    int32_t idfrom = 0;
    int32_t code = 0;
    int32_t position = 0;
    int32_t ch = 0;
    int32_t modifiers = 0;
    int32_t modificationtype = 0;
    int32_t text = 0;
    int32_t length = 0;
    int32_t linesadded = 0;
    int32_t message = 0;
    int32_t wparam = 0;
    int32_t lparam = 0;
    int32_t line = 0;
    int32_t foldlevelnow = 0;
    int32_t foldlevelprev = 0;
    int32_t margin = 0;
    int32_t listtype = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The source editor: a Scintilla edit window that keeps no text of its own.
// Every operation is one Scintilla message, or a short fixed series of them,
// sent to the component through of_sendeditor; the component holds the
// text, selection, undo history, styles and markers.
//
// Lines and columns count from 1 here and from 0 in Scintilla; positions are
// Scintilla's 0-based byte positions, except of_gotopos, which counts from 1.
// The document is always UTF-8: the text operations convert between QString
// and UTF-8 (our "ANSI channel"), so lengths and positions are UTF-8 byte
// counts. Windows-1252 applies only where bytes meet files, in the sheet.
//
// Events are virtual, so an owner's descendant (the editor sheet's
// uo_editor) extends them, calling the base first; each also emits a signal
// for owners that only listen.
class u_scilexer : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit u_scilexer(QWidget* parent = nullptr);
    ~u_scilexer() override;

    // The names the control uses beyond Scintilla's own message numbers.
    static constexpr int32_t marker_num = 1;
    static constexpr int32_t marker_mask = 2;
    static constexpr int32_t style_default = STYLE_DEFAULT;
    static constexpr int32_t style_linenumber = STYLE_LINENUMBER;
    static constexpr int32_t margin_script_fold_index = 2;
    static constexpr int32_t scfind_wholeword = SCFIND_WHOLEWORD;
    static constexpr int32_t scfind_matchcase = SCFIND_MATCHCASE;
    static constexpr int32_t scfind_wordstart = SCFIND_WORDSTART;

    // --- the message channel ---------------------------------------------
    int32_t of_sendeditor(int32_t al_msg);
    int32_t of_sendeditor(int32_t al_msg, int32_t al_parm1);
    int32_t of_sendeditor(int32_t al_msg, int32_t al_parm1, int32_t al_parm2);
    // The text travels as a zero-terminated UTF-8 buffer of its own length
    // plus one; afterwards `as_parm2` holds the buffer up to its first zero.
    int32_t of_sendeditor(int32_t al_msg, int32_t al_parm1, QString& as_parm2);
    int32_t of_sendeditor(int32_t al_msg, const QString& as_parm1, QString& as_parm2);

    // --- events -----------------------------------------------------------
    // Tab width 3, the line-number margin and the selection in their colours.
    virtual int32_t constructor();
    // Reads the record and raises the event of its code; always 0.
    virtual int32_t wm_notify(uint32_t wparam, const scnotification* lparam);
    virtual void scn_marginclick(int32_t modifiers, int32_t position, int32_t margin);
    virtual void scn_savepoint(bool reached);
    virtual void scn_updateui();
    // Tab and Shift+Tab: indent, unindent, a TAB or back to the previous tab
    // stop, as the key and the selection say. `shift` is whether Shift was
    // down with the Tab key; `tab_down` whether the Tab key caused the loss.
    virtual int32_t losefocus(bool tab_down = false, bool shift = false);
    virtual int32_t getfocus();
    virtual int32_t editchanged();
    // 1 for a TAB (handled), else 0.
    virtual int32_t wm_char(QChar key);
    // The owner's context menu; `xpos`, `ypos` in the control's pixels.
    virtual int32_t rbuttondown(uint32_t flags, int16_t xpos, int16_t ypos);

    // --- text, caret, selection and encoding -------------------------------
    void of_settext(const QString& as_text);
    void of_settextw(const QString& as_text);
    QString of_gettext();
    int32_t of_gettextlength();
    int32_t of_setencoding(text_encoding ae_encoding);
    text_encoding of_getencoding() const;
    int32_t of_getcurrentline();
    int32_t of_getcurrentcolumn();
    int32_t of_gotoline(int32_t al_line);
    int32_t of_gotopos(int32_t al_pos);
    int32_t of_selecttext(int32_t al_start, int32_t al_length);
    // The selected text and a replacing one keep their zero characters.
    QString of_getselectedtext();
    int32_t of_getselectedlength();
    int32_t of_inserttext(const QString& as_text);
    int32_t of_replaceselectedtext(const QString& as_text);
    bool of_ismodified();
    int32_t of_setnotmodified();

    // --- edit verbs, clipboard, undo and case ------------------------------
    int32_t of_cut();
    int32_t of_copy();
    int32_t of_paste();
    // One step of the history, however many edits it holds, as one pass
    // with the modification notices off and one SCEN_CHANGE after it; the
    // component's own undo and redo keys come here too.
    int32_t of_undo();
    int32_t of_redo();
    int32_t of_selectall();
    int32_t of_clear();
    int32_t of_delete();
    bool of_canundo();
    bool of_canredo();
    bool of_canpaste();
    bool of_cancopy();
    int32_t of_setovertype(bool ab_overtype);
    bool of_isovertype();
    // 1 upper case, 2 lower case; any other value changes nothing.
    int32_t of_changecase(int16_t a_case);
    int32_t of_wordcap();
    void of_emptyclipboard();

    // --- tab width ---------------------------------------------------------
    int32_t of_settabwidth(int16_t ai_width);
    int32_t of_gettabwidth();

    // --- lexers, keyword lists and colour names ----------------------------
    int32_t of_setlanguage(const QString& as_language);
    int32_t of_color(const QString& as_colorname) const;
    static QString of_getkeywords(int16_t ai_keyset, const QString& as_language);
    void of_set_sql();
    void of_set_powerbuilder();

    // --- fonts, margins, view options and folding --------------------------
    int32_t of_setfont(const QString& as_font);
    int32_t of_setfontsize(int16_t ai_size);
    int32_t of_setfontbold(bool ab_bold);
    int32_t of_setfontitalic(bool ab_italic);
    void of_showlinenumbers(bool ab_show);
    int32_t of_showindentguides(bool ab_show);
    void of_showwhitespace(bool ab_show);
    void of_showeol(bool ab_show);
    int32_t of_setusepopup(bool ab_usepopup);
    int32_t of_setmargintextcolor(int32_t al_textcolor);
    int32_t of_setmarginbackcolor(int32_t al_backcolor);
    int32_t of_setselectcolor(int32_t al_backcolor);
    uint32_t of_getsyscolor(int16_t ai_index) const;
    void of_setfoldboxcolor(int32_t al_color);
    void of_setfoldmarkercolor(int32_t al_color);
    void of_setfoldlinecolor(int32_t al_color);
    void of_enablefolding();

    // --- find, replace all, mark all and markers ---------------------------
    // Scintilla's search flags for the three match options.
    static int32_t search_flags(bool ab_matchcase, bool ab_wholeword, bool ab_wordstart);
    // Whether the text from `al_start` to `al_end` is a hit of `as_findstring`
    // under the options: the whole range matches, and the word options hold
    // at its edges as they would for a search. Sets the search flags and the
    // target as a search does.
    bool of_rangematches(int32_t al_start, int32_t al_end, const QString& as_findstring,
                         bool ab_matchcase, bool ab_wholeword, bool ab_wordstart);
    bool of_find(const QString& as_findstring, bool ab_matchcase, bool ab_wholeword,
                 bool ab_wordstart, bool ab_backwards);
    // Counts in full; one replace all is one undo step.
    int32_t of_replaceall(const QString& as_findstring, const QString& as_replacestring,
                          bool ab_matchcase, bool ab_wholeword, bool ab_wordstart);
    int32_t of_findall(const QString& as_findstring, bool ab_matchcase, bool ab_wholeword,
                       bool ab_wordstart);
    int32_t of_markeradd(int32_t al_type, int32_t al_line, int32_t al_color);
    int32_t of_markerdelete(int32_t al_linenumber);
    int32_t of_markerdeleteall();
    bool of_markeractive(int32_t al_linenumber);
    int32_t of_markernext(int32_t al_linenumber);
    int32_t of_markerprev(int32_t al_linenumber);

    // --- line commands -----------------------------------------------------
    void of_commentselected();
    void of_uncommentselected();
    void of_indentselected();
    void of_unindentselected();
    int16_t of_gotoprevtab();

    // The state the Parts keep in the control.
    int32_t il_margincolor = 16306873;
    int32_t il_selectcolor = 16311512;
    int32_t il_foldforecolor = -1;
    int32_t il_foldbackcolor = 0;
    int32_t il_foldlinecolor = 0;
    bool ib_shownumbers = false;
    bool ib_indentguides = false;
    QString is_commentchar = QStringLiteral("//");
    QString ifacename;
    int16_t itextsize = 0;
    bool ibold = false;
    bool iitalic = false;
    // The component's own context menu: the constructor switches it off
    // through of_setusepopup (the owner opens its own from rbuttondown), so
    // after construction this reads false.
    bool ib_usepopup = true;
    // The mode the owner set; the document itself stays UTF-8 in every mode.
    text_encoding ie_encoding = text_encoding::ansi;

signals:
    // The events above, for owners that listen rather than extend.
    void updated_ui();
    void savepoint_changed(bool reached);
    void focus_gained();
    void text_edited();
    void context_menu_requested(const QPoint& pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Raises the notification of a code that carries nothing else.
    void notify_code(int32_t code);
    // The owner's context menu from the keyboard (the Menu key, Shift+F10):
    // rbuttondown with no button, below the caret.
    void keyboard_context_menu();
    // The text written into the editor when a document is set, in UTF-8.
    void set_document_bytes(const QByteArray& bytes);
};

}  // namespace tarnvik
