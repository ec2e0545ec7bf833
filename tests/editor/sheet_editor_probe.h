#pragma once

// Reads and writes of an editor sheet's document through Scintilla's own
// messages, for fixtures that drive one sheet: the fixture names the editor,
// the probe sets and reads its text.

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QString>

#include "editor/u_scilexer.h"

namespace tarnvik::test {

class sheet_editor_probe {
public:
    virtual ~sheet_editor_probe() = default;

protected:
    // The editor the fixture drives.
    virtual u_scilexer& editor() = 0;

    long send(unsigned int msg, unsigned long wparam = 0, long lparam = 0) {
        return editor().SendScintilla(msg, wparam, lparam);
    }
    // Shows `text` (UTF-8) with no undo step behind it.
    void set_text(const char* text) {
        editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text);
        send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    QString text() {
        const long length = send(QsciScintillaBase::SCI_GETTEXTLENGTH);
        QByteArray bytes(length + 1, '\0');
        editor().SendScintilla(QsciScintillaBase::SCI_GETTEXT,
                               static_cast<unsigned long>(length + 1), bytes.data());
        return QString::fromUtf8(bytes.constData());
    }
};

}  // namespace tarnvik::test
