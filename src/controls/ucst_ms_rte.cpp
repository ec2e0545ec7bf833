#include "controls/ucst_ms_rte.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdlib>
#include <utility>

#include "controls/rte_edit.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The class's size in window units.
constexpr int32_t default_width = 1696;
constexpr int32_t default_height = 708;

// The platform's mouse key flags, as the right button event reports them.
constexpr uint32_t mk_lbutton = 0x1;
constexpr uint32_t mk_rbutton = 0x2;
constexpr uint32_t mk_shift = 0x4;
constexpr uint32_t mk_control = 0x8;
constexpr uint32_t mk_mbutton = 0x10;

// The size type of a resize that neither minimises nor maximises.
constexpr uint32_t size_restored = 0;

int32_t selected_count(const QTextCursor& cursor) {
    return std::abs(cursor.position() - cursor.anchor());
}

int16_t x_units(int pixels) {
    return static_cast<int16_t>(pixels_to_units(pixels, unit_conversion::x_pixels_to_units));
}

int16_t y_units(int pixels) {
    return static_cast<int16_t>(pixels_to_units(pixels, unit_conversion::y_pixels_to_units));
}

}  // namespace

ucst_ms_rte::ucst_ms_rte(QWidget* parent) : QWidget(parent) {
    resize(units_to_pixels(QSize(default_width, default_height)));
    // The edit is the control's tab stop; the host takes the focus when it is
    // given it or clicked, and hands it to the edit.
    setFocusPolicy(Qt::ClickFocus);
    // The class is disabled; the owners enable their panes.
    setEnabled(false);
}

ucst_ms_rte::~ucst_ms_rte() {
    if (constructed_)
        destructor();
}

void ucst_ms_rte::constructor() {
    uf_constructor();
}

void ucst_ms_rte::destructor() {
    uf_destructor();
}

void ucst_ms_rte::uf_constructor() {
    // One edit however often the event runs.
    if (il_hwnd != nullptr)
        return;
    il_hthis = this;
    // A handler may still decide the scroll bars.
    emit rte_constructor_pre();

    auto* edit = new rte_edit(*this);
    il_hwnd = edit;
    edit->setGeometry(client_rect());
    edit->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
    edit->setFrameShadow(QFrame::Sunken);
    // Without a horizontal scroll bar the text wraps at the edit's width.
    edit->setLineWrapMode(hscrollbar ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(hscrollbar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(vscrollbar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

    uf_reset_font();
    uf_set_background(backcolor);
    settextcolor(textcolor, false);
    if (!is_rtf_initial_paste.isEmpty()) {
        const QString text = std::exchange(is_rtf_initial_paste, QString());
        // A text that pastetext handed in is plain text; reading it as rich
        // text would lose what looks like RTF control words.
        if (text.startsWith(QLatin1String("{\\rtf")))
            pastertf(text);
        else
            pastetext(text, false);
    }

    // From here on the edit reports its changes; the initial text was not one.
    remember_selection();
    connect(edit, &QTextEdit::cursorPositionChanged, this, &ucst_ms_rte::edit_selection_moved);
    connect(edit, &QTextEdit::selectionChanged, this, &ucst_ms_rte::edit_selection_moved);
    connect(edit, &QTextEdit::textChanged, this, &ucst_ms_rte::edit_text_changed);
    edit->show();
    constructed_ = true;
    emit rte_constructor_post();
}

void ucst_ms_rte::uf_destructor() {
    if (!constructed_)
        return;
    constructed_ = false;
    emit rte_destructor();
    // The edit goes now, not with the host: the handle is cleared so that
    // every later call answers as a control without an edit.
    delete std::exchange(il_hwnd, nullptr);
}

bool ucst_ms_rte::uf_enable(bool ab_flag) {
    Q_UNUSED(ab_flag);
    if (il_hwnd == nullptr)
        return false;
    // The edit follows the host's state as its child; the event tells it to
    // refresh its look.
    QEvent change(QEvent::EnabledChange);
    QCoreApplication::sendEvent(il_hwnd, &change);
    return true;
}

int32_t ucst_ms_rte::parentnotify(uint32_t wparam, int32_t lparam) {
    switch (wparam) {
        case notify_backcolor:
            return backcolor;
        case notify_edit:
            if (lparam == en_selchange)
                emit rte_selectionchanged();
            else if (lparam == en_change)
                emit rte_editchanged();
            return 0;
        case notify_tab:
            return rte_tabout(lparam) == 1 ? 1 : 0;
        case notify_losefocus:
            emit rte_losefocus();
            return 0;
        default:
            return 0;
    }
}

int32_t ucst_ms_rte::rte_tabout(int32_t) {
    return 0;
}

int16_t ucst_ms_rte::ue_is_ms_rte() {
    return 1;
}

void ucst_ms_rte::ue_insert_tab() {
    // As if the key were typed: nothing where typing changes nothing.
    if (il_hwnd == nullptr || il_hwnd->isReadOnly())
        return;
    QTextCursor cursor = il_hwnd->textCursor();
    cursor.insertText(QStringLiteral("\t"));
    il_hwnd->setTextCursor(cursor);
}

bool ucst_ms_rte::canundo() {
    return il_hwnd != nullptr && il_hwnd->document()->isUndoAvailable();
}

bool ucst_ms_rte::canpaste() {
    return !uf_get_displayonly() && isEnabled();
}

int32_t ucst_ms_rte::cut() {
    if (il_hwnd == nullptr || il_hwnd->isReadOnly())
        return -1;
    const int32_t count = selected_count(il_hwnd->textCursor());
    if (count > 0)
        il_hwnd->cut();
    return count;
}

int32_t ucst_ms_rte::copy() {
    if (il_hwnd == nullptr)
        return -1;
    const int32_t count = selected_count(il_hwnd->textCursor());
    if (count > 0)
        il_hwnd->copy();
    return count;
}

int32_t ucst_ms_rte::paste() {
    if (il_hwnd == nullptr || il_hwnd->isReadOnly())
        return -1;
    if (!il_hwnd->canPaste())
        return 0;
    const QTextCursor before = il_hwnd->textCursor();
    const int start = std::min(before.anchor(), before.position());
    il_hwnd->paste();
    // The pasted text ends at the caret; line breaks count one each.
    return std::max(0, il_hwnd->textCursor().position() - start);
}

int32_t ucst_ms_rte::clear() {
    if (il_hwnd == nullptr || il_hwnd->isReadOnly())
        return -1;
    QTextCursor cursor = il_hwnd->textCursor();
    const int32_t count = selected_count(cursor);
    if (count > 0) {
        cursor.removeSelectedText();
        il_hwnd->setTextCursor(cursor);
    }
    return count;
}

int16_t ucst_ms_rte::undo() {
    if (!canundo())
        return -1;
    il_hwnd->undo();
    return 1;
}

bool ucst_ms_rte::uf_get_displayonly() {
    return ib_displayonly;
}

void ucst_ms_rte::uf_set_displayonly(bool ab_displayonly) {
    if (il_hwnd == nullptr)
        return;
    // Read-only keeps a caret that the keys move and a selection they extend.
    il_hwnd->setTextInteractionFlags(ab_displayonly
                                         ? Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse
                                         : Qt::TextEditorInteraction);
    ib_displayonly = ab_displayonly;
}

void ucst_ms_rte::uf_set_modified(bool ab_flag) {
    if (il_hwnd != nullptr)
        il_hwnd->document()->setModified(ab_flag);
}

bool ucst_ms_rte::uf_get_modified() {
    return il_hwnd != nullptr && il_hwnd->document()->isModified();
}

ucst_ms_rte::edit_batch::edit_batch(ucst_ms_rte& control) : control_(control) {
    if (control_.batch_depth_++ > 0)
        return;
    control_.hold_notifications();
    if (control_.il_hwnd != nullptr) {
        // One edit block: the layout and the document's signals wait for its
        // end.
        QTextDocument* document = control_.il_hwnd->document();
        control_.batch_document_ = document;
        QTextCursor(document).beginEditBlock();
        // Each selection would repaint its range; the batch paints once.
        control_.batch_holds_updates_ = control_.il_hwnd->updatesEnabled();
        if (control_.batch_holds_updates_)
            control_.il_hwnd->setUpdatesEnabled(false);
    }
}

ucst_ms_rte::edit_batch::~edit_batch() {
    if (--control_.batch_depth_ > 0)
        return;
    // The block ends while the notifications are still held: the document
    // signals what changed in it only now.
    if (auto* document = qobject_cast<QTextDocument*>(control_.batch_document_.data()))
        QTextCursor(document).endEditBlock();
    control_.batch_document_ = nullptr;
    if (std::exchange(control_.batch_holds_updates_, false) && control_.il_hwnd != nullptr)
        control_.il_hwnd->setUpdatesEnabled(true);
    control_.release_notifications();
}

ucst_ms_rte::notification_hold::notification_hold(ucst_ms_rte& control) : control_(control) {
    control_.hold_notifications();
}

ucst_ms_rte::notification_hold::~notification_hold() {
    control_.release_notifications();
}

void ucst_ms_rte::hold_notifications() {
    if (notifications_held_++ > 0)
        return;
    batch_selection_moved_ = false;
    // What the hold moves is measured from here.
    remember_selection();
}

void ucst_ms_rte::release_notifications() {
    if (--notifications_held_ > 0)
        return;
    batch_selection_moved_ = false;
    // Once, for whatever the held changes did to the selection.
    edit_selection_moved();
}

void ucst_ms_rte::edit_selection_moved() {
    if (il_hwnd == nullptr)
        return;
    if (notifications_held_ > 0) {
        batch_selection_moved_ = true;
        return;
    }
    const QTextCursor cursor = il_hwnd->textCursor();
    if (cursor.anchor() == reported_anchor_ && cursor.position() == reported_position_)
        return;
    remember_selection();
    parentnotify(notify_edit, en_selchange);
}

void ucst_ms_rte::edit_text_changed() {
    if (il_hwnd == nullptr || notifications_held_ > 0)
        return;
    parentnotify(notify_edit, en_change);
}

void ucst_ms_rte::remember_selection() {
    if (il_hwnd == nullptr)
        return;
    const QTextCursor cursor = il_hwnd->textCursor();
    reported_anchor_ = cursor.anchor();
    reported_position_ = cursor.position();
}

void ucst_ms_rte::user_input_begins() {
    if (notifications_held_ == 0)
        remember_selection();
}

QRect ucst_ms_rte::client_rect() const {
    return rect();
}

void ucst_ms_rte::rbuttondown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                              const QPoint& at, bool focus_arrived) {
    if (focus_arrived) {
        // The press itself put the focus into the edit: what the host's
        // getfocus would have done.
        emit rte_getfocus();
    } else {
        const QWidget* focus = QApplication::focusWidget();
        if (focus != this && !isAncestorOf(focus))
            setFocus(Qt::MouseFocusReason);
    }
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= mk_lbutton;
    if (buttons & Qt::RightButton)
        flags |= mk_rbutton;
    if (buttons & Qt::MiddleButton)
        flags |= mk_mbutton;
    if (modifiers & Qt::ShiftModifier)
        flags |= mk_shift;
    if (modifiers & Qt::ControlModifier)
        flags |= mk_control;
    emit rte_rbuttondown(flags, x_units(at.x()), y_units(at.y()));
}

void ucst_ms_rte::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The edit keeps the host's whole client area.
    if (il_hwnd != nullptr)
        il_hwnd->setGeometry(client_rect());
    emit rte_resize(size_restored, x_units(event->size().width()), y_units(event->size().height()));
}

void ucst_ms_rte::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        uf_enable(isEnabled());
}

void ucst_ms_rte::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus goes on to the edit, and then the owner hears of it.
    if (il_hwnd != nullptr)
        il_hwnd->setFocus(Qt::OtherFocusReason);
    emit rte_getfocus();
}

void ucst_ms_rte::mousePressEvent(QMouseEvent* event) {
    // A click on the host itself has already given it the focus.
    if (event->button() == Qt::RightButton) {
        event->accept();
        rbuttondown(event->buttons(), event->modifiers(), event->position().toPoint(), false);
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace tarnvik
