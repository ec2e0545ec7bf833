/*
 * Moves text between the edit window and Qt byte arrays or strings. Reading a selection goes range
 * by range through range_bytes, so zero bytes survive. Replacing one takes a single message when
 * the bytes hold no zero, and otherwise a delete and a counted insert within one undo step.
 */
#include "scintilla_text.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <algorithm>
#include <utility>
#include <vector>

#include "editor/scintilla_guards.h"

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;

QByteArray line_end(const QsciScintillaBase& window) {
    switch (sci_ask(window, sci::SCI_GETEOLMODE)) {
        case sci::SC_EOL_CR:
            return QByteArrayLiteral("\r");
        case sci::SC_EOL_LF:
            return QByteArrayLiteral("\n");
        default:
            return QByteArrayLiteral("\r\n");
    }
}

}  // namespace

long sci_ask(const QsciScintillaBase& window, unsigned int msg, unsigned long wparam, long lparam) {
    return window.SendScintilla(msg, wparam, lparam);
}

QByteArray range_bytes(const QsciScintillaBase& window, long start, long end) {
    if (end <= start)
        return {};
    // The component writes a terminating zero after the range, so the buffer is one byte longer
    // and that byte is then dropped: 4 to 7 takes a buffer of 4 and returns 3.
    QByteArray bytes(end - start + 1, '\0');
    window.SendScintilla(sci::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    return bytes;
}

long send_text_buffer(QsciScintillaBase& window, unsigned int msg, unsigned long wparam,
                      QString& text) {
    // The window may write no more than the UTF-8 length of `text` plus one byte, so a caller
    // expecting a longer answer must pass in a text at least that long.
    QByteArray buffer = text.toUtf8();
    buffer.append('\0');
    const long answer = window.SendScintilla(msg, wparam, buffer.data());
    text = QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    return answer;
}

QByteArray selected_bytes(const QsciScintillaBase& window) {
    if (sci_ask(window, sci::SCI_GETSELECTIONEMPTY) != 0)
        return {};
    std::vector<std::pair<long, long>> ranges;
    const long count = sci_ask(window, sci::SCI_GETSELECTIONS);
    for (long n = 0; n < count; ++n) {
        const auto at = static_cast<unsigned long>(n);
        ranges.emplace_back(sci_ask(window, sci::SCI_GETSELECTIONNSTART, at),
                            sci_ask(window, sci::SCI_GETSELECTIONNEND, at));
    }
    const bool rectangle = sci_ask(window, sci::SCI_GETSELECTIONMODE) == sci::SC_SEL_RECTANGLE;
    // Sorting by start puts a rectangle's lines in document order, whatever order the component
    // numbers them in.
    if (rectangle)
        std::sort(ranges.begin(), ranges.end());
    const QByteArray eol = rectangle ? line_end(window) : QByteArray();
    QByteArray bytes;
    // With LF line ends, a rectangle over "ab" and "cd" gives "ab\ncd\n", while separate ranges
    // give "abcd". An empty range in a rectangle still adds its line end.
    for (const auto& [start, end] : ranges)
        bytes += range_bytes(window, start, end) + eol;
    return bytes;
}

long replace_selection(QsciScintillaBase& window, const QByteArray& bytes) {
    if (!bytes.contains('\0'))
        return window.SendScintilla(sci::SCI_REPLACESEL, 0UL, bytes.constData());
    // The selection goes, then the bytes come in at the caret with their
    // length; the caret ends behind them and is kept in view, as with
    // SCI_REPLACESEL.
    const undo_step step(window);
    const long answer = window.SendScintilla(sci::SCI_REPLACESEL, 0UL, "");
    window.SendScintilla(sci::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                         bytes.constData());
    // SCI_ADDTEXT does not scroll. The caret's column for later Up and Down moves is set anew
    // here, then the caret is brought into view.
    window.SendScintilla(sci::SCI_CHOOSECARETX);
    window.SendScintilla(sci::SCI_SCROLLCARET);
    return answer;
}

}  // namespace tarnvik
