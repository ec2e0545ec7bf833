#include "u_scilexer.h"

#include <QByteArray>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <optional>

#include "editor/mixed_direction_runs.h"
#include "editor/scintilla_history.h"
#include "editor/scintilla_text.h"

namespace tarnvik {

namespace {

// The key-state flags a right-button press carries with it, as the owner's
// context-menu code reads them.
constexpr uint32_t mk_rbutton = 0x0002;
constexpr uint32_t mk_shift = 0x0004;
constexpr uint32_t mk_control = 0x0008;

// The notification codes the control handles (QScintilla names its signals
// after them, so the numbers stand here).
constexpr int32_t code_savepointreached = 2002;
constexpr int32_t code_savepointleft = 2003;
constexpr int32_t code_updateui = 2007;
constexpr int32_t code_marginclick = 2010;

constexpr QChar tab_char = QChar(u'\t');

int16_t clamp16(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

u_scilexer::u_scilexer(QWidget* parent) : QsciScintillaBase(parent) {
    // The edit window reports through signals; each becomes the record the
    // notification handler reads, so owners see one path for all of them.
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this,
            [this](int position, int modifiers, int margin) {
                scnotification record;
                record.code = code_marginclick;
                record.position = position;
                record.modifiers = modifiers;
                record.margin = margin;
                wm_notify(0, &record);
            });
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this,
            [this] { notify_code(code_savepointreached); });
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this,
            [this] { notify_code(code_savepointleft); });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this](int) { notify_code(code_updateui); });
    connect(this, &QsciScintillaBase::SCEN_CHANGE, this, [this] { editchanged(); });
    // A line that mixes right-to-left and left-to-right text is drawn whole.
    new mixed_direction_runs(*this);
    constructor();
}

u_scilexer::~u_scilexer() = default;

void u_scilexer::notify_code(int32_t code) {
    scnotification record;
    record.code = code;
    wm_notify(0, &record);
}

int32_t u_scilexer::of_sendeditor(int32_t al_msg) {
    return static_cast<int32_t>(SendScintilla(static_cast<uint16_t>(al_msg), 0UL, 0L));
}

int32_t u_scilexer::of_sendeditor(int32_t al_msg, int32_t al_parm1) {
    return static_cast<int32_t>(
        SendScintilla(static_cast<uint16_t>(al_msg), static_cast<unsigned long>(al_parm1), 0L));
}

int32_t u_scilexer::of_sendeditor(int32_t al_msg, int32_t al_parm1, int32_t al_parm2) {
    return static_cast<int32_t>(SendScintilla(static_cast<uint16_t>(al_msg),
                                              static_cast<unsigned long>(al_parm1),
                                              static_cast<long>(al_parm2)));
}

int32_t u_scilexer::of_sendeditor(int32_t al_msg, int32_t al_parm1, QString& as_parm2) {
    return static_cast<int32_t>(send_text_buffer(*this, static_cast<uint16_t>(al_msg),
                                                 static_cast<unsigned long>(al_parm1), as_parm2));
}

int32_t u_scilexer::of_sendeditor(int32_t al_msg, const QString& as_parm1, QString& as_parm2) {
    const QByteArray first = as_parm1.toUtf8();
    return static_cast<int32_t>(send_text_buffer(*this, static_cast<uint16_t>(al_msg),
                                                 reinterpret_cast<uintptr_t>(first.constData()),
                                                 as_parm2));
}

int32_t u_scilexer::constructor() {
    of_settabwidth(3);
    of_sendeditor(SCI_STYLESETBACK, style_linenumber, il_margincolor);
    mixed_direction_runs::set_selection_back(*this, il_selectcolor);
    // The owner opens its own context menu (rbuttondown); the component's
    // menu would open as well, so it is off from the start.
    of_setusepopup(false);
    return 0;
}

int32_t u_scilexer::of_settabwidth(int16_t ai_width) {
    return of_sendeditor(SCI_SETTABWIDTH, ai_width);
}

int32_t u_scilexer::of_gettabwidth() {
    return of_sendeditor(SCI_GETTABWIDTH);
}

// --- notifications -----------------------------------------------------------

int32_t u_scilexer::wm_notify(uint32_t, const scnotification* lparam) {
    if (lparam == nullptr)
        return 0;
    const scnotification record = *lparam;
    switch (record.code) {
        case code_marginclick:
            scn_marginclick(record.modifiers, record.position, record.margin);
            break;
        case code_savepointreached:
            scn_savepoint(true);
            break;
        case code_savepointleft:
            scn_savepoint(false);
            break;
        case code_updateui:
            scn_updateui();
            break;
        default:
            break;  // every other notification is left to the component
    }
    return 0;
}

void u_scilexer::scn_marginclick(int32_t, int32_t position, int32_t margin) {
    const int32_t ll_line = of_sendeditor(SCI_LINEFROMPOSITION, position, 0);
    if (margin == margin_script_fold_index)
        of_sendeditor(SCI_TOGGLEFOLD, ll_line, 0);
}

void u_scilexer::scn_savepoint(bool reached) {
    emit savepoint_changed(reached);
}

void u_scilexer::scn_updateui() {
    emit updated_ui();
}

int32_t u_scilexer::losefocus(bool tab_down, bool shift) {
    if (!tab_down)
        return 0;  // a click elsewhere: the focus goes where the user put it
    if (of_getselectedlength() > 0) {
        if (shift)
            of_unindentselected();
        else
            of_indentselected();
    } else if (shift) {
        of_gotoprevtab();
    } else {
        const int32_t caretpos = of_sendeditor(SCI_GETCURRENTPOS);
        QString ls_tab(tab_char);
        of_sendeditor(SCI_INSERTTEXT, caretpos, ls_tab);
        of_sendeditor(SCI_GOTOPOS, caretpos + 1);
    }
    setFocus(Qt::TabFocusReason);
    return 0;
}

int32_t u_scilexer::getfocus() {
    emit focus_gained();
    return 0;
}

int32_t u_scilexer::editchanged() {
    emit text_edited();
    return 0;
}

int32_t u_scilexer::wm_char(QChar key) {
    return key == tab_char ? 1 : 0;
}

int32_t u_scilexer::rbuttondown(uint32_t, int16_t xpos, int16_t ypos) {
    emit context_menu_requested(QPoint(xpos, ypos));
    return 0;
}

// --- keys, focus and the context menu ------------------------------------------

void u_scilexer::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool plain_tab = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain_tab) {
        // Tab and Shift+Tab are edit commands here, never focus moves.
        const bool shift = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        losefocus(true, shift);
        event->accept();
        return;
    }
    // Shift+F10 opens the context menu as the Menu key does, as in the lists.
    if (event->key() == Qt::Key_F10 &&
        (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
            Qt::ShiftModifier) {
        event->accept();
        keyboard_context_menu();
        return;
    }
    // The component would replay an undo step with a notice per edit: its
    // undo and redo keys take the quiet step of of_undo and of_redo instead.
    if (take_history_key(
            *event, [this] { of_undo(); }, [this] { of_redo(); }))
        return;
    const QString text = event->text();
    if (text.size() == 1 && wm_char(text.at(0)) == 1) {
        event->accept();  // a TAB character by another key: handled, not typed
        return;
    }
    QsciScintillaBase::keyPressEvent(event);
}

void u_scilexer::contextMenuEvent(QContextMenuEvent* event) {
    // The component's own menu is off; the owner opens its menu from
    // rbuttondown with the point in this control's pixels: where the mouse
    // was, or, from the keyboard, at the caret.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        keyboard_context_menu();
        return;
    }
    const QPoint at = mapFromGlobal(event->globalPos());
    uint32_t flags = mk_rbutton;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= mk_shift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= mk_control;
    rbuttondown(flags, clamp16(at.x()), clamp16(at.y()));
}

void u_scilexer::keyboard_context_menu() {
    const int32_t caretpos = of_sendeditor(SCI_GETCURRENTPOS);
    const int32_t x = of_sendeditor(SCI_POINTXFROMPOSITION, 0, caretpos);
    const int32_t y = of_sendeditor(SCI_POINTYFROMPOSITION, 0, caretpos);
    const int32_t line = of_sendeditor(SCI_LINEFROMPOSITION, caretpos);
    const int32_t height = of_sendeditor(SCI_TEXTHEIGHT, line);
    const QPoint at = viewport()->mapTo(this, QPoint(x, y + height));
    rbuttondown(0, clamp16(at.x()), clamp16(at.y()));
}

void u_scilexer::focusInEvent(QFocusEvent* event) {
    QsciScintillaBase::focusInEvent(event);
    getfocus();
}

void u_scilexer::focusOutEvent(QFocusEvent* event) {
    QsciScintillaBase::focusOutEvent(event);
    // Tab never leaves the editor (keyPressEvent handles it), so a loss of
    // focus is never a Tab key's.
    losefocus(false, false);
}

bool u_scilexer::focusNextPrevChild(bool next) {
    // The Tab keys belong to the text: focus never moves on from here by
    // them. Only an editor being hidden hands the focus on, as any widget
    // does (the component's own rule keeps it even then).
    if (isVisible())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

}  // namespace tarnvik
