#include "u_scilexer.h"

#include <QByteArray>

namespace tarnvik {

u_scilexer::u_scilexer(QWidget* parent) : QsciScintillaBase(parent) {
    constructor();
}

u_scilexer::~u_scilexer() = default;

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
    // A writable buffer as long as the text plus its terminating zero; the
    // text comes back up to the first zero the window left.
    QByteArray buffer = as_parm2.toUtf8();
    const auto answer = static_cast<int32_t>(SendScintilla(
        static_cast<uint16_t>(al_msg), static_cast<unsigned long>(al_parm1), buffer.data()));
    as_parm2 = QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    return answer;
}

int32_t u_scilexer::of_sendeditor(int32_t al_msg, const QString& as_parm1, QString& as_parm2) {
    const QByteArray first = as_parm1.toUtf8();
    QByteArray buffer = as_parm2.toUtf8();
    const auto answer = static_cast<int32_t>(
        SendScintilla(static_cast<uint16_t>(al_msg), reinterpret_cast<uintptr_t>(first.constData()),
                      buffer.data()));
    as_parm2 = QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    return answer;
}

int32_t u_scilexer::constructor() {
    of_settabwidth(3);
    of_sendeditor(SCI_STYLESETBACK, style_linenumber, il_margincolor);
    of_sendeditor(SCI_SETSELBACK, 1, il_selectcolor);
    return 0;
}

int32_t u_scilexer::of_settabwidth(int16_t ai_width) {
    return of_sendeditor(SCI_SETTABWIDTH, ai_width);
}

int32_t u_scilexer::of_gettabwidth() {
    return of_sendeditor(SCI_GETTABWIDTH);
}

// Events: to be completed.
int32_t u_scilexer::wm_notify(uint32_t, const scnotification*) {
    return 0;
}
void u_scilexer::scn_marginclick(int32_t, int32_t, int32_t) {}
void u_scilexer::scn_savepoint(bool) {}
void u_scilexer::scn_updateui() {}
int32_t u_scilexer::losefocus(bool, bool) {
    return 0;
}
int32_t u_scilexer::getfocus() {
    return 0;
}
int32_t u_scilexer::editchanged() {
    return 0;
}
int32_t u_scilexer::wm_char(QChar) {
    return 0;
}
int32_t u_scilexer::rbuttondown(uint32_t, int16_t, int16_t) {
    return 0;
}
void u_scilexer::keyPressEvent(QKeyEvent* event) {
    QsciScintillaBase::keyPressEvent(event);
}
void u_scilexer::contextMenuEvent(QContextMenuEvent* event) {
    QsciScintillaBase::contextMenuEvent(event);
}
void u_scilexer::focusInEvent(QFocusEvent* event) {
    QsciScintillaBase::focusInEvent(event);
}
void u_scilexer::focusOutEvent(QFocusEvent* event) {
    QsciScintillaBase::focusOutEvent(event);
}
bool u_scilexer::focusNextPrevChild(bool next) {
    return QsciScintillaBase::focusNextPrevChild(next);
}

}  // namespace tarnvik
