#include "scintilla_text.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>

namespace tarnvik {

long send_text_buffer(QsciScintillaBase& window, unsigned int msg, unsigned long wparam,
                      QString& text) {
    QByteArray buffer = text.toUtf8();
    buffer.append('\0');
    const long answer = window.SendScintilla(msg, wparam, buffer.data());
    text = QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    return answer;
}

}  // namespace tarnvik
