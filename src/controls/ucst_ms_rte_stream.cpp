// The rich-text control's content in and out: RTF (through the program's own
// reader and writer of the RTF the control shows) and plain text, of the
// whole content or of the selection.
#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "controls/ucst_ms_rte.h"
#include "controls/ucst_ms_rte_quiet_change.h"
#include "runtime/datawindow/dw_color.h"
#include "runtime/rtf_text.h"

namespace tarnvik {

namespace {

constexpr QChar paragraph_separator(0x2029);
constexpr QChar line_separator(0x2028);

// The range [start, end) of the selection, or of the whole content.
struct range {
    int start = 0;
    int end = 0;
};

range range_of(const QTextEdit& edit, bool selected) {
    if (selected) {
        const QTextCursor cursor = edit.textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    return {0, std::max(0, edit.document()->characterCount() - 1)};
}

// The edit's text of a range, a line break as "\n".
QString plain_text(const QTextEdit& edit, range r) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(r.start);
    cursor.setPosition(r.end, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(paragraph_separator, u'\n');
    text.replace(line_separator, u'\n');
    return text;
}

// A character format of the edit as the RTF model keeps it, with what the
// format leaves open taken from the edit's font.
rtf_format rtf_format_of(const QTextCharFormat& format, const QTextDocument& document) {
    const QFont font = format.font().resolve(document.defaultFont());
    rtf_format f;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeout = font.strikeOut();
    const QStringList families = font.families();
    f.face = families.isEmpty() ? font.family() : families.first();
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    f.half_points = std::max(0, static_cast<int32_t>(std::lround(points * 2)));
    if (format.foreground().style() != Qt::NoBrush)
        f.color = dw_color_number(format.foreground().color());
    if (format.background().style() != Qt::NoBrush)
        f.background = dw_color_number(format.background().color());
    return f;
}

// The reverse: an RTF run's format for the edit. What the RTF leaves open
// (face, size, automatic colour, no background) stays the edit's own.
QTextCharFormat char_format_of(const rtf_format& f, const QPalette& palette) {
    QTextCharFormat format;
    format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.italic);
    format.setFontUnderline(f.underline);
    format.setFontStrikeOut(f.strikeout);
    if (!f.face.isEmpty())
        format.setFontFamilies(QStringList{f.face});
    if (f.half_points > 0)
        format.setFontPointSize(f.half_points / 2.0);
    if (f.color)
        if (const std::optional<QColor> c = dw_color(*f.color, palette))
            format.setForeground(*c);
    if (f.background)
        if (const std::optional<QColor> c = dw_color(*f.background, palette))
            format.setBackground(*c);
    return format;
}

// The edit's content in a range as RTF runs; a paragraph's end takes the
// format the edit gives it.
rtf_document rtf_document_of(const QTextDocument& document, range r) {
    rtf_document out;
    for (QTextBlock block = document.findBlock(r.start);
         block.isValid() && block.position() < r.end; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), r.start);
            const int to = std::min(fragment.position() + fragment.length(), r.end);
            if (from < to)
                out.append(QStringView(fragment.text()).mid(from - fragment.position(), to - from),
                           rtf_format_of(fragment.charFormat(), document));
        }
        const int separator = block.position() + block.length() - 1;
        const QTextBlock next = block.next();
        if (next.isValid() && separator >= r.start && separator < r.end)
            out.append(u"\n", rtf_format_of(next.charFormat(), document));
    }
    return out;
}

// Text in formats: each span, in order, is so many characters of the text
// in one format.
struct span {
    qsizetype length = 0;
    QTextCharFormat format;
};

// The text in place of everything, the caret at the start and `modified`
// cleared, as after loading. The edit takes the text in one piece
// (QTextEdit::setPlainText: several times faster than inserting it through a
// cursor, and it puts the caret back at the start without laying out the
// whole text to repaint where the caret was) and the spans' formats are laid
// over it; the first paragraph's own format and the caret's become the first
// span's, so that text typed into an emptied edit looks the same.
void fill_everything(QTextEdit& edit, const QString& text, const std::vector<span>& spans) {
    ucst_ms_rte_quiet_change change(edit);
    edit.setPlainText(text);
    QTextCursor cursor(edit.document());
    cursor.beginEditBlock();
    qsizetype at = 0;
    for (const span& s : spans) {
        if (s.length > 0) {
            cursor.setPosition(static_cast<int>(at));
            cursor.setPosition(static_cast<int>(at + s.length), QTextCursor::KeepAnchor);
            cursor.setCharFormat(s.format);
        }
        at += s.length;
    }
    cursor.setPosition(0);
    if (!spans.empty())
        cursor.setBlockCharFormat(spans.front().format);
    cursor.endEditBlock();
    if (!spans.empty())
        edit.setCurrentCharFormat(spans.front().format);
    change.set_modified(false);
}

// Text in formats in place of the selection, the caret then after it. The
// user changed nothing, so `modified` stays as it was.
void fill_selection(QTextEdit& edit, const QString& text, const std::vector<span>& spans) {
    ucst_ms_rte_quiet_change change(edit);
    QTextCursor cursor = edit.textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    qsizetype at = 0;
    for (const span& s : spans) {
        cursor.insertText(text.mid(at, s.length), s.format);
        at += s.length;
    }
    cursor.endEditBlock();
    QTextCursor caret(edit.document());
    caret.setPosition(cursor.position());
    edit.setTextCursor(caret);
}

void fill(QTextEdit& edit, bool selected, const QString& text, const std::vector<span>& spans) {
    if (selected)
        fill_selection(edit, text, spans);
    else
        fill_everything(edit, text, spans);
}

// Plain text with each line end ("\r\n", "\r" or "\n") as one "\n".
QString with_newlines(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

// Plain text takes the format of where it goes: that of the caret or the
// selection's start, or, for everything, that of the first paragraph, which
// colours given to all text have reached.
int32_t paste_plain(QTextEdit& edit, const QString& as_text, bool selected) {
    const QString text = with_newlines(as_text);
    const QTextCharFormat format =
        selected ? edit.textCursor().charFormat() : edit.document()->begin().charFormat();
    fill(edit, selected, text, {span{text.size(), format}});
    return static_cast<int32_t>(text.size());
}

}  // namespace

QString ucst_ms_rte::copyrtf(bool selected) {
    if (il_hwnd == nullptr)
        return {};
    const rtf_document content =
        rtf_document_of(*il_hwnd->document(), range_of(*il_hwnd, selected));
    return rtf_black_first_colour(rtf_write(content));
}

QString ucst_ms_rte::copyrtf() {
    return copyrtf(true);
}

QString ucst_ms_rte::copyrtf(bool selected, band) {
    return copyrtf(selected);
}

QString ucst_ms_rte::copytext(bool selected) {
    if (il_hwnd == nullptr)
        return {};
    return plain_text(*il_hwnd, range_of(*il_hwnd, selected));
}

int32_t ucst_ms_rte::pastertf(const QString& as_text, bool selected) {
    if (il_hwnd == nullptr) {
        is_rtf_initial_paste = as_text;
        return static_cast<int32_t>(as_text.size());
    }
    // A text that is not RTF goes in as plain text, as the platform's control
    // took it: the text given before the edit existed may be either.
    if (!rtf_is_rtf(as_text))
        return paste_plain(*il_hwnd, as_text, selected);
    const std::optional<rtf_document> content = rtf_read(as_text);
    if (!content)
        return -1;
    const QPalette colours = palette();
    std::vector<span> spans;
    spans.reserve(content->runs.size());
    for (const rtf_run& run : content->runs)
        spans.push_back(span{run.text.size(), char_format_of(run.format, colours)});
    const QString text = content->plain_text();
    fill(*il_hwnd, selected, text, spans);
    return static_cast<int32_t>(text.size());
}

int32_t ucst_ms_rte::pastertf(const QString& as_text) {
    return pastertf(as_text, true);
}

int32_t ucst_ms_rte::pastertf(const QString& as_text, band) {
    return pastertf(as_text, true);
}

int32_t ucst_ms_rte::pastetext(const QString& as_text, bool selected) {
    if (il_hwnd == nullptr) {
        is_rtf_initial_paste = as_text;
        return static_cast<int32_t>(as_text.size());
    }
    return paste_plain(*il_hwnd, as_text, selected);
}

}  // namespace tarnvik
