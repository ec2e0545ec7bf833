#pragma once

#include <QString>
#include <cstdint>

#include "editor/uo_scintilla.h"

class QKeyEvent;

namespace tarnvik {

// A second wrapper of the Scintilla edit window, apart from the source editor
// u_scilexer: colour setters for the C-family lexer's styles, the lexer and
// its two keyword sets, the whole and the selected text, the edit verbs and
// undo, a border style and size, and saving its text to a file. Its owner
// sets the window up; construction only fixes the window it speaks to.
//
// Operations that answer an integer keep the low 16 bits of the window's
// answer. The document is UTF-8: text crosses to the component as
// zero-terminated UTF-8, and only a saved file holds Windows-1252 bytes.
//
// The menu routing drives the Edit menu of a focused control named
// "uo_notepad" (its objectName) through this class's edit verbs and
// can-questions.
class uo_pbnotepad : public uo_scintilla {
    Q_OBJECT
public:
    explicit uo_pbnotepad(QWidget* parent = nullptr);
    ~uo_pbnotepad() override;

    // Fixes the edit window that every message goes to; 0.
    virtual int32_t constructor();

    // --- the two send forms -------------------------------------------------
    // The window's answer to `msg`; 0 without an edit window.
    int32_t send(int32_t msg, int32_t wp, int32_t lp) const;
    // `lp` travels as a zero-terminated UTF-8 buffer of its own length plus
    // one and afterwards holds that buffer up to its first zero byte.
    int32_t sendmessagestring(QsciScintillaBase* hwnd, int32_t msg, int32_t wp, QString& lp) const;
    // The window's extended style (GWL_EXSTYLE -20): WS_EX_CLIENTEDGE draws a
    // sunken edge, no style no edge. The previous style's code.
    int32_t setwindowlong(QsciScintillaBase* hwnd, int32_t nindex, int32_t dwnewlong);
    // Places the window at `left`, `top` of its parent, `nwidth` by `nheight`
    // pixels, on top of its siblings.
    int32_t setwindowpos(QsciScintillaBase* hwnd, int32_t m, int32_t left, int32_t top,
                         int32_t nwidth, int32_t nheight, int32_t flags);

    // --- styles, font, lexer and keyword sets -------------------------------
    int16_t of_setcolorcomments(int32_t al_color);
    int16_t of_setcolorkeywords(int32_t al_color);
    int16_t of_setcolorstring(int32_t al_color);
    int16_t of_setcolornumber(int32_t al_color);
    int16_t of_setcoloropenstring(int32_t al_color);
    int16_t of_setcolordatatypes(int32_t al_color);
    int16_t of_setcolorselected(int32_t al_color);
    int16_t of_setcolormargin(int32_t al_color);
    int16_t of_setfont(const QString& as_font);
    int16_t of_setlanguage(const QString& as_language);
    int16_t of_setkeywords(const QString& as_keywords);
    int16_t of_setdatatypes(const QString& as_datatypes);
    // PowerScript's reserved words and data types, each word followed by one blank.
    static QString of_getkeywords();
    static QString of_getdatatypes();

    // --- text, caret and focus ----------------------------------------------
    int16_t of_settext(const QString& as_text);
    QString of_gettext();
    // Zero characters stay in the selected and the replacing text.
    QString of_getselectedtext();
    int16_t of_inserttext(const QString& as_text);
    int16_t of_replaceselectedtext(const QString& as_text);
    int16_t of_gotoline(int32_t al_line);
    int32_t of_getcurrentline();
    int32_t of_getcurrentcolumn();
    int16_t of_setfocus();

    // --- edit verbs, undo and modified state --------------------------------
    // A step of the history, however many edits it holds, is one pass with
    // the modification notices off and one SCEN_CHANGE after it; so are the
    // component's own undo and redo keys.
    int16_t of_undo();
    int16_t of_redo();
    int16_t of_cut();
    int16_t of_copy();
    int16_t of_paste();
    int16_t of_clear();
    int16_t of_selectall();
    int16_t of_emptyundobuffer();
    int16_t of_setundocollection(bool ab_flag);
    int16_t of_setnotmodified();
    bool of_ismodified();
    bool of_canundo();
    bool of_canredo();
    bool of_canpaste();
    bool of_cancopy();

    // --- border, size, tab width, font and line numbers ---------------------
    // "xp", "lowered" or "none" in any letter case; any other name is kept
    // and changes nothing. Always 1.
    int16_t of_setborderstyle(const QString& as_border);
    // Sizes the window in window units by the border style; always 1.
    int16_t of_resize(int16_t al_width, int16_t al_height);
    int16_t of_settabwidth(int16_t ai_tabwidth);
    int16_t of_setfontsize(int16_t ai_size);
    int16_t of_setfontbold(bool ab_bold);
    int16_t of_setfontitalic(bool ab_italic);
    int16_t of_showlinenumbers(bool ab_show);

    // --- files -----------------------------------------------------------------
    // The whole text to a file as Windows-1252: 1 written, 0 when the dialog
    // was cancelled or replacing an existing file declined, -1 (with a
    // message naming the file) when the file could not be written; then the
    // text stays modified and the file name unchanged.
    int16_t of_saveas();
    int16_t of_saveas(const QString& as_file);
    int16_t of_save();
    // Nothing to preview; 1.
    int16_t of_printpreview(const QString& as_title, bool ab_preview);

    // --- utilities ---------------------------------------------------------------
    // The AND of the two values, kept to its low 16 bits.
    int16_t of_bitwiseand(int32_t al_value1, int32_t al_value2);
    // Whether bit `ai_bit` - 1 (1 is the lowest) of the value is set; false
    // for a bit number outside 1 to 32.
    bool of_getbit(int32_t al_decimal, int16_t ai_bit);
    // `as_source` with every occurrence of `as_old`, in any letter case,
    // replaced from left to right; unchanged for an empty `as_old`.
    QString of_replace(QString as_source, const QString& as_old, const QString& as_new);

    // The state the control keeps beside the edit window.
    QsciScintillaBase* il_sci = nullptr;
    int32_t il_margincolor = 16777215;
    QString is_border = QStringLiteral("none");
    QString is_file;
    static constexpr int32_t ws_ex_clientedge = 512;

    // The Scintilla messages and styles the control sends, by the component's
    // own names.
    static constexpr int32_t sci_inserttext = SCI_INSERTTEXT;
    static constexpr int32_t sci_getcurrentpos = SCI_GETCURRENTPOS;
    static constexpr int32_t sci_redo = SCI_REDO;
    static constexpr int32_t sci_setundocollection = SCI_SETUNDOCOLLECTION;
    static constexpr int32_t sci_selectall = SCI_SELECTALL;
    static constexpr int32_t sci_setsavepoint = SCI_SETSAVEPOINT;
    static constexpr int32_t sci_canredo = SCI_CANREDO;
    static constexpr int32_t sci_gotoline = SCI_GOTOLINE;
    static constexpr int32_t sci_settabwidth = SCI_SETTABWIDTH;
    static constexpr int32_t sci_setmarginwidthn = SCI_SETMARGINWIDTHN;
    static constexpr int32_t style_default = STYLE_DEFAULT;
    static constexpr int32_t style_linenumber = STYLE_LINENUMBER;
    static constexpr int32_t sci_stylesetfore = SCI_STYLESETFORE;
    static constexpr int32_t sci_stylesetback = SCI_STYLESETBACK;
    static constexpr int32_t sci_stylesetbold = SCI_STYLESETBOLD;
    static constexpr int32_t sci_stylesetitalic = SCI_STYLESETITALIC;
    static constexpr int32_t sci_stylesetsize = SCI_STYLESETSIZE;
    static constexpr int32_t sci_stylesetfont = SCI_STYLESETFONT;
    static constexpr int32_t sci_setselback = SCI_SETSELBACK;
    static constexpr int32_t sci_getcolumn = SCI_GETCOLUMN;
    static constexpr int32_t sci_getselectionstart = SCI_GETSELECTIONSTART;
    static constexpr int32_t sci_getselectionend = SCI_GETSELECTIONEND;
    static constexpr int32_t sci_getmodify = SCI_GETMODIFY;
    static constexpr int32_t sci_getseltext = SCI_GETSELTEXT;
    static constexpr int32_t sci_linefromposition = SCI_LINEFROMPOSITION;
    static constexpr int32_t sci_replacesel = SCI_REPLACESEL;
    static constexpr int32_t sci_canpaste = SCI_CANPASTE;
    static constexpr int32_t sci_canundo = SCI_CANUNDO;
    static constexpr int32_t sci_emptyundobuffer = SCI_EMPTYUNDOBUFFER;
    static constexpr int32_t sci_undo = SCI_UNDO;
    static constexpr int32_t sci_cut = SCI_CUT;
    static constexpr int32_t sci_copy = SCI_COPY;
    static constexpr int32_t sci_paste = SCI_PASTE;
    static constexpr int32_t sci_clear = SCI_CLEAR;
    static constexpr int32_t sci_settext = SCI_SETTEXT;
    static constexpr int32_t sci_gettext = SCI_GETTEXT;
    static constexpr int32_t sci_gettextlength = SCI_GETTEXTLENGTH;
    static constexpr int32_t sci_setkeywords = SCI_SETKEYWORDS;
    static constexpr int32_t sci_setlexerlanguage = SCI_SETLEXERLANGUAGE;

    // The C-family lexer's styles.
    static constexpr int32_t sce_c_comment = 1;
    static constexpr int32_t sce_c_commentline = 2;
    static constexpr int32_t sce_c_commentdoc = 3;
    static constexpr int32_t sce_c_number = 4;
    static constexpr int32_t sce_c_word = 5;
    static constexpr int32_t sce_c_string = 6;
    static constexpr int32_t sce_c_character = 7;
    static constexpr int32_t sce_c_stringeol = 12;
    static constexpr int32_t sce_c_word2 = 16;

    // Print settings, kept for an owner; no operation reads them.
    static constexpr int16_t frompage = 1;
    static constexpr int16_t topage = 1;
    static constexpr int16_t minpage = 1;
    static constexpr int16_t maxpage = 10000;
    static constexpr int16_t copies = 1;
    static constexpr int32_t pd_allpages = 0;
    static constexpr int32_t pd_selection = 1;
    static constexpr int32_t pd_pagenums = 2;
    static constexpr int32_t pd_noselection = 4;
    static constexpr int32_t pd_nopagenums = 8;
    static constexpr int32_t pd_collate = 16;
    static constexpr int32_t pd_printtofile = 32;
    static constexpr int32_t pd_printsetup = 64;
    static constexpr int32_t pd_nowarning = 128;
    static constexpr int32_t pd_returndc = 256;
    static constexpr int32_t pd_returnic = 512;
    static constexpr int32_t pd_returndefault = 1024;
    static constexpr int32_t pd_showhelp = 2048;
    static constexpr int32_t pd_enableprinthook = 4096;
    static constexpr int32_t pd_enablesetuphook = 8192;
    static constexpr int32_t pd_enableprinttemplate = 16384;
    static constexpr int32_t pd_enablesetuptemplate = 32768;
    static constexpr int32_t pd_enableprinttemplatehandle = 65536;
    static constexpr int32_t pd_enablesetuptemplatehandle = 131072;
    static constexpr int32_t pd_usedevmodecopies = 262144;
    static constexpr int32_t pd_usedevmodecopiesandcollate = 262144;
    static constexpr int32_t pd_disableprinttofile = 524288;
    static constexpr int32_t pd_hideprinttofile = 1048576;
    static constexpr int32_t pd_nonetworkbutton = 2097152;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The whole text to `as_file` as Windows-1252, replacing it; sets the
    // save point. False, after saying so, when the file could not be written.
    bool write_text(const QString& as_file);
};

}  // namespace tarnvik
