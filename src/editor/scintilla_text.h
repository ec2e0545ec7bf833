#pragma once

#include <QByteArray>
#include <QString>

class QsciScintillaBase;

namespace tarnvik {

// The window's answer to `msg`, a message that passes no buffer.
long sci_ask(const QsciScintillaBase& window, unsigned int msg, unsigned long wparam = 0,
             long lparam = 0);

// Sends `msg` to an edit window with `wparam` and, as lParam, a writable
// buffer of the text's UTF-8 bytes and a terminating zero of its own (so an
// empty text still gives the window a byte it may write). Afterwards `text`
// holds the buffer up to its first zero byte. Returns the window's answer.
long send_text_buffer(QsciScintillaBase& window, unsigned int msg, unsigned long wparam,
                      QString& text);

// The document's bytes from `start` to `end`, zero bytes included.
QByteArray range_bytes(const QsciScintillaBase& window, long start, long end);

// The selection's bytes as the component copies them (several ranges in
// their order; a rectangle's ranges line by line, each followed by a line
// end of the document's mode; nothing when every range is empty), zero
// bytes kept: SCI_GETSELTEXT gives each zero back as a blank, for the
// clipboard's sake.
QByteArray selected_bytes(const QsciScintillaBase& window);

// Replaces the selection with `bytes` as SCI_REPLACESEL does (caret behind
// them, one undo step), all of them: SCI_REPLACESEL stops at a zero byte.
// The window's answer.
long replace_selection(QsciScintillaBase& window, const QByteArray& bytes);

}  // namespace tarnvik
