#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

#include "controls/ucst_ms_rte.h"

namespace tarnvik {

namespace {

// The edit's lines, counted from 0. Without wrapping a line is a paragraph
// (a QTextBlock), found through the document's block index without laying
// anything out; with wrapping a line is a line of a paragraph's layout, and
// the paragraphs are laid out as far as the question needs. A line break
// counts one position, as the document counts it.
class line_map {
public:
    explicit line_map(const QTextEdit& edit)
        : document_(*edit.document()), wrap_(edit.lineWrapMode() != QTextEdit::NoWrap) {}

    int32_t count() const {
        if (!wrap_)
            return document_.blockCount();
        int32_t lines = 0;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            lines += lines_of(block);
        return lines;
    }

    // The position of the first character of `line`; -1 when there is no
    // such line.
    int32_t start(int32_t line) const {
        if (line < 0)
            return -1;
        if (!wrap_) {
            const QTextBlock block = document_.findBlockByNumber(line);
            return block.isValid() ? block.position() : -1;
        }
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            const int32_t lines = lines_of(block);
            if (line < lines) {
                const QTextLayout* layout = block.layout();
                return block.position() + (layout != nullptr && line < layout->lineCount()
                                               ? layout->lineAt(line).textStart()
                                               : 0);
            }
            line -= lines;
        }
        return -1;
    }

    // The line that holds `position` (within the text).
    int32_t line_of(int32_t position) const {
        const QTextBlock block = document_.findBlock(position);
        if (!block.isValid())
            return 0;
        if (!wrap_)
            return block.blockNumber();
        int32_t before = 0;
        for (QTextBlock b = document_.begin(); b.isValid() && b != block; b = b.next())
            before += lines_of(b);
        return before + line_in_block(block, position).lineNumber();
    }

    // The number of characters of the line that holds `position`, without
    // its line break.
    int32_t length_at(int32_t position) const {
        const QTextBlock block = document_.findBlock(position);
        if (!block.isValid())
            return 0;
        if (!wrap_)
            return block.length() - 1;
        const QTextLine line = line_in_block(block, position);
        return line.isValid() ? line.textLength() : block.length() - 1;
    }

private:
    // The block's layout, laid out (and every block before it).
    const QTextLayout* laid_out(const QTextBlock& block) const {
        document_.documentLayout()->blockBoundingRect(block);
        return block.layout();
    }

    int32_t lines_of(const QTextBlock& block) const {
        const QTextLayout* layout = laid_out(block);
        return layout != nullptr ? std::max(1, layout->lineCount()) : 1;
    }

    QTextLine line_in_block(const QTextBlock& block, int32_t position) const {
        const QTextLayout* layout = laid_out(block);
        if (layout == nullptr || layout->lineCount() == 0)
            return {};
        return layout->lineForTextPosition(position - block.position());
    }

    QTextDocument& document_;
    bool wrap_;
};

// The last position a selection may reach: before the document's final
// paragraph end.
int32_t end_position(const QTextDocument& document) {
    return std::max(0, document.characterCount() - 1);
}

}  // namespace

int32_t ucst_ms_rte::linecount() {
    return il_hwnd != nullptr ? line_map(*il_hwnd).count() : 0;
}

int32_t ucst_ms_rte::linelength() {
    if (il_hwnd == nullptr)
        return 0;
    return line_map(*il_hwnd).length_at(il_hwnd->textCursor().position());
}

int32_t ucst_ms_rte::linelength(int32_t al_line) {
    if (il_hwnd == nullptr)
        return 0;
    // Line 0 asks for the caret's line, as the platform's line index of -1.
    if (al_line == 0)
        return linelength();
    const line_map lines(*il_hwnd);
    const int32_t start = lines.start(al_line - 1);
    return start >= 0 ? lines.length_at(start) : 0;
}

int32_t ucst_ms_rte::selecttext(int32_t fromline, int32_t fromchar, int32_t toline,
                                int32_t tochar) {
    if (fromline < 1 || fromchar < 0 || toline < 0 || tochar < 0)
        return -1;
    if (il_hwnd == nullptr)
        return 0;
    const line_map lines(*il_hwnd);
    QTextCursor cursor = il_hwnd->textCursor();
    // A line that does not exist selects nothing: the selection shrinks to
    // its caret, so that a colour set on the selection next lands nowhere.
    const auto missing_line = [&] {
        cursor.clearSelection();
        il_hwnd->setTextCursor(cursor);
        return -1;
    };
    const int32_t from_index = lines.start(fromline - 1);
    if (from_index < 0)
        return missing_line();
    const int64_t start = int64_t{from_index} + fromchar;
    int64_t end = 0;
    if (toline > 0) {
        const int32_t to_index = lines.start(toline - 1);
        if (to_index < 0)
            return missing_line();
        end = int64_t{to_index} + tochar;
    } else if (tochar == 0) {
        end = start;  // a caret at the start, nothing selected
    }
    // Offsets may run on past their line, and past the text's end up to it.
    const int64_t last = end_position(*il_hwnd->document());
    cursor.setPosition(static_cast<int>(std::min(start, last)));
    cursor.setPosition(static_cast<int>(std::min(end, last)), QTextCursor::KeepAnchor);
    il_hwnd->setTextCursor(cursor);
    return 1;
}

int32_t ucst_ms_rte::selecttextall() {
    if (il_hwnd != nullptr) {
        QTextCursor cursor = il_hwnd->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(end_position(*il_hwnd->document()), QTextCursor::KeepAnchor);
        il_hwnd->setTextCursor(cursor);
    }
    return 0;
}

int32_t ucst_ms_rte::selecttextall(band) {
    return selecttextall();
}

QString ucst_ms_rte::selectedtext() {
    return copytext(true);
}

int32_t ucst_ms_rte::getselection(int32_t& al_start, int32_t& al_end) {
    al_start = 0;
    al_end = 0;
    if (il_hwnd == nullptr)
        return 0;
    const QTextCursor cursor = il_hwnd->textCursor();
    al_start = cursor.selectionStart();
    al_end = cursor.selectionEnd();
    return al_end - al_start;
}

int32_t ucst_ms_rte::selectionlength() {
    int32_t start = 0;
    int32_t end = 0;
    return getselection(start, end);
}

ucst_ms_rte::band ucst_ms_rte::position(int32_t, int32_t, int32_t, int32_t) {
    return band::detail;
}

int16_t ucst_ms_rte::position(int32_t& al_line, int32_t& al_char) {
    al_line = 0;
    al_char = 0;
    if (il_hwnd == nullptr)
        return 1;
    const line_map lines(*il_hwnd);
    const int32_t start = il_hwnd->textCursor().selectionStart();
    al_line = lines.line_of(start);
    al_char = start - std::max(0, lines.start(al_line));
    return 1;
}

}  // namespace tarnvik
