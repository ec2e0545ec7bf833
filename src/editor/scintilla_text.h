#pragma once

#include <QString>

class QsciScintillaBase;

namespace tarnvik {

// Sends `msg` to an edit window with `wparam` and, as lParam, a writable
// buffer of the text's UTF-8 bytes and a terminating zero of its own (so an
// empty text still gives the window a byte it may write). Afterwards `text`
// holds the buffer up to its first zero byte. Returns the window's answer.
long send_text_buffer(QsciScintillaBase& window, unsigned int msg, unsigned long wparam,
                      QString& text);

}  // namespace tarnvik
