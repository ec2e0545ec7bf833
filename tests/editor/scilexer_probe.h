#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "editor/u_scilexer.h"

// Direct reads and writes of a source editor's document through Scintilla's
// own messages, so that the tests of its commands do not depend on the
// editor's text operations.
namespace tarnvik::test {

inline void set_text(u_scilexer& editor, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
}

inline QString text_of(const u_scilexer& editor) {
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QByteArray bytes(length + 1, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                         static_cast<void*>(bytes.data()));
    bytes.resize(length);
    return QString::fromUtf8(bytes);
}

inline long send(const u_scilexer& editor, unsigned int msg, unsigned long wparam = 0,
                 long lparam = 0) {
    return editor.SendScintilla(msg, wparam, lparam);
}

// The UTF-8 byte position of the n-th (0-based) occurrence of `what` in the
// editor's text; -1 when there is none.
inline long position_of(const u_scilexer& editor, const QString& what, int n = 0) {
    const QByteArray text = text_of(editor).toUtf8();
    const QByteArray needle = what.toUtf8();
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i) {
        at = text.indexOf(needle, at + 1);
        if (at < 0)
            return -1;
    }
    return static_cast<long>(at);
}

inline void select(u_scilexer& editor, long anchor, long caret) {
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

inline long selection_start(const u_scilexer& editor) {
    return send(editor, QsciScintillaBase::SCI_GETSELECTIONSTART);
}
inline long selection_end(const u_scilexer& editor) {
    return send(editor, QsciScintillaBase::SCI_GETSELECTIONEND);
}
inline long caret(const u_scilexer& editor) {
    return send(editor, QsciScintillaBase::SCI_GETCURRENTPOS);
}
inline long anchor(const u_scilexer& editor) {
    return send(editor, QsciScintillaBase::SCI_GETANCHOR);
}

inline QString selected_text(const u_scilexer& editor) {
    const long start = selection_start(editor);
    const long end = selection_end(editor);
    return QString::fromUtf8(text_of(editor).toUtf8().mid(start, end - start));
}

}  // namespace tarnvik::test
