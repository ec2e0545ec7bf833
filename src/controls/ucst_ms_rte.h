#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "controls/rich_text_face.h"

class QTextEdit;

namespace tarnvik {

// The program's rich-text control: a host widget that carries a text edit
// (`il_hwnd`) over its whole area, with the functions of the platform's
// rich-text edit control (clipboard, undo, lines and selection, character
// format and colours, RTF and plain text in and out).
//
// The owner creates the control, sets its properties (position, size, colours,
// face, scroll bars, enabled) and then calls constructor(), which makes the
// edit: everything said of the time "before the window exists" holds until
// then. Without an edit every function answers as a message to no window
// would: 0, false, -1 for the setters, the empty string; text handed in then
// waits in `is_rtf_initial_paste` and shows once the edit exists.
//
// Positions count from 0, one per character and one per line break; lines
// count from 1 in the arguments (the edit's own count starts at 0). With
// `hscrollbar` false the edit wraps at its width and a wrapped paragraph makes
// several lines; with a horizontal scroll bar it does not wrap and a line is a
// paragraph. Colours are the run time's numbers (red + 256 green + 65536
// blue, or a system colour code).
//
// The edit's notifications reach the owner as the rte_ signals, through
// parentnotify with the codes the control understands. Fills and colours set
// by the program do not go on the undo stack.
class ucst_ms_rte : public QWidget, public rich_text_face {
    Q_OBJECT
public:
    // The platform's character styles, as settextstyle and gettextstyle take
    // them.
    enum class textstyle : int16_t {
        bold = 0,
        italic = 1,
        strikeout = 2,
        subscript = 3,
        superscript = 4,
        underlined = 5,
    };
    // The platform's band enumeration; the functions that take one ignore it.
    enum class band : int16_t { detail = 0, header = 1, footer = 2, summary = 3 };

    // The character format the edit showed when it got the host's font.
    struct s_charformat {
        uint16_t cbsize = 0;
        uint16_t wpad = 0;
        int32_t dwmask = 0;
        int32_t dweffects = 0;
        int32_t yheight = 0;
        int32_t xoffset = 0;
        int32_t crtextcolor = 0;
        uint8_t bcharset = 0;
        uint8_t bpitchandfamily = 0;
        std::array<char, 32> szfacename{};
    };

    // Notification codes of parentnotify, and the edit's notifications that
    // code 1091 carries.
    static constexpr uint32_t notify_backcolor = 1090;
    static constexpr uint32_t notify_edit = 1091;
    static constexpr uint32_t notify_tab = 1092;
    static constexpr uint32_t notify_losefocus = 1094;
    static constexpr int32_t en_selchange = 1794;
    static constexpr int32_t en_change = 768;

    explicit ucst_ms_rte(QWidget* parent = nullptr);
    // Runs the destructor event (uf_destructor) when the edit was made.
    ~ucst_ms_rte() override;

    // Host properties the owner sets before constructor().
    int32_t backcolor = 67108864;
    int32_t textcolor = 33554432;
    QString facename = QStringLiteral("Arial");
    int16_t textsize = -8;
    int16_t weight = 400;
    bool border = true;
    bool disabledlook = true;

    // Public instance variables of the control.
    bool hscrollbar = false;
    bool vscrollbar = false;
    int16_t undodepth = 0;
    int32_t inputfieldbackcolor = 0;
    bool inputfieldsvisible = false;
    bool popmenu = false;
    bool resizable = false;
    bool returnsvisible = false;
    bool rulerbar = false;
    bool spacesvisible = false;
    bool tabbar = false;
    bool toolbar = false;
    bool wordwrap = false;

    // The computed properties: each stands for the uf_ function named.
    bool displayonly() { return uf_get_displayonly(); }
    void set_displayonly(bool value) { uf_set_displayonly(value); }
    bool modified() { return uf_get_modified(); }
    void set_modified(bool value) { uf_set_modified(value); }
    int32_t newbackcolor() { return uf_get_background(); }
    void set_newbackcolor(int32_t value) { uf_set_background(value); }

    // The constructor and destructor events, and what they run.
    void constructor();
    void destructor();
    void uf_constructor();
    void uf_destructor();
    // Tells the edit that the host was enabled or disabled; true when it was
    // told.
    bool uf_enable(bool ab_flag);

    // The host's parent notification: answers code 1090 with `backcolor`,
    // turns 1091 into rte_selectionchanged or rte_editchanged, offers 1092 to
    // rte_tabout (1 when it returns 1, else 0) and turns 1094 into
    // rte_losefocus. Other codes do nothing and answer 0.
    int32_t parentnotify(uint32_t wparam, int32_t lparam);
    // Tab pressed in the edit, with a direction (1 forward, -1 backward): 1
    // when the owner moved the focus itself; anything else lets the edit take
    // the key. A descendant overrides it.
    virtual int32_t rte_tabout(int32_t al_direction);

    control_kind typeof() const override { return control_kind::rich_text_edit; }
    Q_INVOKABLE int16_t ue_is_ms_rte() override;
    // Types a tab character at the caret, replacing a selection.
    Q_INVOKABLE void ue_insert_tab();

    // Clipboard, undo and edit state.
    bool canundo() override;
    bool canpaste();
    int32_t cut() override;
    int32_t copy() override;
    int32_t paste() override;
    int32_t clear() override;
    int16_t undo() override;
    bool uf_get_displayonly() override;
    void uf_set_displayonly(bool ab_displayonly);
    void uf_set_modified(bool ab_flag);
    bool uf_get_modified();

    // Lines and selection.
    int32_t linecount();
    int32_t linelength();
    int32_t linelength(int32_t al_line);
    int32_t selecttext(int32_t fromline, int32_t fromchar, int32_t toline, int32_t tochar);
    int32_t selecttextall();
    int32_t selecttextall(band aband);
    QString selectedtext() override;
    int32_t getselection(int32_t& al_start, int32_t& al_end);
    int32_t selectionlength();
    band position(int32_t fromline, int32_t fromchar, int32_t toline, int32_t tochar);
    // The line (from 0) and column of the selection's start; 1.
    int16_t position(int32_t& al_line, int32_t& al_char);

    // Character format and colours.
    int16_t settextstyle(bool ab_bold, bool ab_underline, bool ab_subscript, bool ab_superscript,
                         bool ab_italic, bool ab_strikeout);
    int16_t settextstyle(textstyle atextstyle, bool ab_flag);
    bool gettextstyle(textstyle atextstyle);
    int16_t settextcolor(int32_t al_color, bool ab_selected);
    int16_t settextcolor(int32_t al_color);
    void uf_set_background(int32_t al_color);
    int32_t uf_get_background();
    void uf_reset_font();
    int16_t setbackcolor(int32_t al_color, bool ab_selected);
    int16_t setcolor(int32_t al_textcolor, int32_t al_backcolor, bool ab_selected);

    // RTF and plain text in and out.
    QString copyrtf(bool selected);
    QString copyrtf();
    QString copyrtf(bool selected, band aband);
    QString copytext(bool selected);
    int32_t pastertf(const QString& as_text, bool selected);
    int32_t pastertf(const QString& as_text);
    int32_t pastertf(const QString& as_text, band aband);
    int32_t pastetext(const QString& as_text, bool selected);

    // Holds the edit's notifications and gathers its changes into one edit
    // step while a view colours many ranges: selecttext and setbackcolor in a
    // loop cost one layout and at most one rte_selectionchanged.
    class edit_batch {
    public:
        explicit edit_batch(ucst_ms_rte& control);
        ~edit_batch();
        edit_batch(const edit_batch&) = delete;
        edit_batch& operator=(const edit_batch&) = delete;

    private:
        ucst_ms_rte& control_;
    };

    // The edit, or null before constructor() made it (the host's window
    // handles).
    QTextEdit* il_hwnd = nullptr;
    QWidget* il_hthis = nullptr;
    // The text handed in before the edit existed.
    QString is_rtf_initial_paste;
    // The read-only state last set with success.
    bool ib_displayonly = false;
    // The format read when the edit got the host's font.
    s_charformat istr_init_charformat;

signals:
    void rte_key(int key, uint32_t keyflags);
    void rte_char(QChar key);
    void rte_constructor_pre();
    void rte_getfocus();
    void rte_losefocus();
    void rte_constructor_post();
    void rte_destructor();
    void rte_selectionchanged();
    void rte_editchanged();
    void rte_rbuttondown(uint32_t flags, int16_t xpos, int16_t ypos);
    void rte_resize(uint32_t sizetype, int16_t newwidth, int16_t newheight);
    void mousedown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class edit_batch;
    friend class rte_edit;

    // Holds the edit's notifications while the program itself changes the
    // text, its format or the selection (fills, colours, a batch): no
    // rte_editchanged at all, and when the last hold ends one
    // rte_selectionchanged if the selection then differs from the last one
    // reported. A change of the document made inside a QTextCursor edit block
    // is only signalled when the block ends: end the block before the hold.
    class notification_hold {
    public:
        explicit notification_hold(ucst_ms_rte& control);
        ~notification_hold();
        notification_hold(const notification_hold&) = delete;
        notification_hold& operator=(const notification_hold&) = delete;

    private:
        ucst_ms_rte& control_;
    };
    void hold_notifications();
    void release_notifications();
    // The edit's caret or selection moved; its text changed.
    void edit_selection_moved();
    void edit_text_changed();
    // The selection as last reported (anchor, caret), to report each move once.
    void remember_selection();
    // The user is about to type or click in the edit: what moves now is
    // measured from the selection as it is, also when the program moved it
    // unreported (a change made with the edit's signals blocked).
    void user_input_begins();
    // The host's client area, which the edit covers.
    QRect client_rect() const;
    // A right button press at `at` (host coordinates): the focus first when
    // the control does not have it, then rte_rbuttondown.
    void rbuttondown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPoint& at,
                     bool focus_arrived);

    // Depth of open edit_batch scopes, and whether the selection moved while
    // one was open.
    int batch_depth_ = 0;
    bool batch_selection_moved_ = false;
    bool constructed_ = false;
    // Depth of open holds (batches and the program's own changes).
    int notifications_held_ = 0;
    int32_t reported_anchor_ = 0;
    int32_t reported_position_ = 0;
    // The document whose edit block an open batch holds, and whether the
    // batch holds back the edit's repaints.
    QPointer<QObject> batch_document_;
    bool batch_holds_updates_ = false;
};

}  // namespace tarnvik
