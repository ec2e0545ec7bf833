#include "line_layouts.h"

#include "editor/scintilla_text.h"

#include <Qsci/qsciscintillabase.h>

#include <QChar>
#include <QFontMetricsF>
#include <QTextOption>
#include <cmath>
#include <optional>

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;

// The style of each byte from `start` to `end`.
QByteArray range_styles(const QsciScintillaBase& window, long start, long end) {
    if (end <= start)
        return {};
    // Each byte comes with its style behind it, and the pair of zeros ends them.
    QByteArray pairs(2 * (end - start) + 2, '\0');
    window.SendScintilla(sci::SCI_GETSTYLEDTEXT, start, end, pairs.data());
    QByteArray styles(end - start, '\0');
    for (qsizetype at = 0; at < styles.size(); ++at)
        styles[at] = pairs[2 * at + 1];
    return styles;
}

// The length in bytes of the UTF-8 character at `at` of `bytes` and its code
// point; a byte that begins no whole character is one byte of U+FFFD, as the
// component reads it.
std::pair<int, char32_t> character_at(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype n) { return static_cast<unsigned char>(bytes[at + n]); };
    const unsigned char lead = byte(0);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return {1, lead};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {1, 0xFFFD};
    }
    if (at + length > bytes.size())
        return {1, 0xFFFD};
    for (int n = 1; n < length; ++n) {
        if ((byte(n) & 0xC0) != 0x80)
            return {1, 0xFFFD};
        code = (code << 6) | (byte(n) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {1, 0xFFFD};
    return {length, code};
}

// Whether a character lays the text after it right to left: a right-to-left
// letter, or an embedding, override or isolate that can.
bool lays_right_to_left(char32_t code) {
    switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return true;
        default:
            return false;
    }
}

line_characters characters_of(const QByteArray& bytes) {
    line_characters line;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto [length, code] = character_at(bytes, at);
        if (line.first_right_to_left < 0 && lays_right_to_left(code))
            line.first_right_to_left = static_cast<qsizetype>(line.codes.size());
        line.offsets.push_back(at);
        line.codes.push_back(code);
        line.text_at.push_back(line.text.size());
        line.text.append(QChar::fromUcs4(code));
        at += length;
    }
    return line;
}

// A style as the component shows it: its font and colours.
struct style_look {
    QFont font;
    long fore = 0;
    long back = 0;
};

style_look look_of(const QsciScintillaBase& window, unsigned long style) {
    return {style_font(window, style), sci_ask(window, sci::SCI_STYLEGETFORE, style),
            sci_ask(window, sci::SCI_STYLEGETBACK, style)};
}

}  // namespace

// Whether `bytes` may hold right-to-left text: every character that lays
// text right to left is at U+0590 or above, whose UTF-8 lead byte is 0xD6 or
// above.
bool may_hold_right_to_left(const QByteArray& bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0xD6; });
}

// A style's colour, which the component keeps as 0xBBGGRR.
QColor style_colour(long bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A style's font as the component makes it.
QFont style_font(const QsciScintillaBase& window, unsigned long style) {
    QByteArray family(256, '\0');
    window.SendScintilla(sci::SCI_STYLEGETFONT, style, family.data());
    QFont font(QString::fromUtf8(family.constData()));
    // The window's zoom adds its points to every style's size, down to 2.
    font.setPointSizeF(
        std::max(2.0, sci_ask(window, sci::SCI_STYLEGETSIZEFRACTIONAL, style) / 100.0 +
                          static_cast<double>(sci_ask(window, sci::SCI_GETZOOM))));
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp<long>(sci_ask(window, sci::SCI_STYLEGETWEIGHT, style), 1, 1000)));
    font.setItalic(sci_ask(window, sci::SCI_STYLEGETITALIC, style) != 0);
    return font;
}

// The text area's left edge in the viewport: the margins and the padding
// before the text.
int text_left_of(const QsciScintillaBase& window) {
    int left = static_cast<int>(sci_ask(window, sci::SCI_GETMARGINLEFT));
    for (unsigned long margin = 0;
         margin < static_cast<unsigned long>(sci_ask(window, sci::SCI_GETMARGINS)); ++margin)
        left += static_cast<int>(sci_ask(window, sci::SCI_GETMARGINWIDTHN, margin));
    return left;
}

// The scroll width that reaches a line's text drawn up to `right` of the
// viewport, the caret behind it included.
long scroll_width_for(const QsciScintillaBase& window, qreal right) {
    return static_cast<long>(std::ceil(right - text_left_of(window) +
                                       static_cast<qreal>(sci_ask(window, sci::SCI_GETXOFFSET)))) +
           sci_ask(window, sci::SCI_GETCARETWIDTH) + 1;
}

namespace {

// As many laid lines are kept as a few windows' worth of lines.
constexpr qsizetype laid_lines_kept = 512;

}  // namespace

std::shared_ptr<const laid_line> line_layouts::of(long line) {
    const long start = sci_ask(window_, sci::SCI_POSITIONFROMLINE, line);
    const long end = sci_ask(window_, sci::SCI_GETLINEENDPOSITION, line);
    const QByteArray bytes = range_bytes(window_, start, end);
    if (!may_hold_right_to_left(bytes))
        return nullptr;
    return lay_out(bytes, range_styles(window_, start, end));
}

std::shared_ptr<const laid_line> line_layouts::lay_out(const QByteArray& bytes,
                                                       const QByteArray& styles) {
    // The layout holds for the same text in the same styles as they are set
    // now: each style's font (the window's zoom in its size) and colours,
    // the default style's ground among them, and the window's tabs. They
    // are asked for once here.
    QByteArray key = bytes;
    key += '\0';
    key += styles;
    key += '\0';
    const long tab_width = sci_ask(window_, sci::SCI_GETTABWIDTH);
    key += QByteArray::number(tab_width);
    std::vector<std::optional<style_look>> looks(256);
    const auto use = [&](unsigned long style) {
        if (looks[style])
            return;
        looks[style] = look_of(window_, style);
        key += ' ' + QByteArray::number(style) + ' ' + looks[style]->font.toString().toUtf8() +
               ' ' + QByteArray::number(looks[style]->fore) + ' ' +
               QByteArray::number(looks[style]->back);
    };
    use(sci::STYLE_DEFAULT);
    for (const char style : styles)
        use(static_cast<unsigned char>(style));
    if (const auto known = laid_.constFind(key); known != laid_.constEnd())
        return *known;

    if (laid_.size() >= laid_lines_kept)
        laid_.clear();
    auto laid = std::make_shared<laid_line>();
    laid->characters = characters_of(bytes);
    laid->styles = styles;
    // A line of other letters beyond Latin is the component's; that is kept
    // as well.
    if (laid->characters.first_right_to_left < 0) {
        laid_.insert(key, nullptr);
        return nullptr;
    }
    const style_look& ground = *looks[sci::STYLE_DEFAULT];
    // Each style run takes its style's font and colours.
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype at = 0; at < styles.size();) {
        qsizetype to = at + 1;
        while (to < styles.size() && styles[to] == styles[at])
            ++to;
        const auto style = static_cast<unsigned char>(styles[at]);
        QTextLayout::FormatRange range;
        range.start = laid->text_index(at);
        range.length = laid->text_index(to) - range.start;
        const style_look& look = *looks[style];
        laid->ascent = std::max(laid->ascent, QFontMetricsF(look.font, &device_).ascent());
        laid->fores.insert(style, style_colour(look.fore));
        range.format.setFont(look.font);
        range.format.setForeground(style_colour(look.fore));
        if (look.back != ground.back)
            range.format.setBackground(style_colour(look.back));
        formats.append(range);
        at = to;
    }
    const QFont& ground_font = ground.font;
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(
        static_cast<qreal>(tab_width) *
        QFontMetricsF(ground_font, &device_).horizontalAdvance(QLatin1Char(' ')));
    laid->layout.setText(laid->characters.text);
    laid->layout.setFont(ground_font);
    laid->layout.setTextOption(option);
    laid->layout.setFormats(formats);
    laid->layout.beginLayout();
    QTextLine text_line = laid->layout.createLine();
    laid->layout.endLayout();
    if (!text_line.isValid())
        return nullptr;
    laid->width = text_line.naturalTextWidth();
    laid_.insert(key, laid);
    return laid;
}

line_place line_layouts::place_of(long line) const {
    const long start = sci_ask(window_, sci::SCI_POSITIONFROMLINE, line);
    return {start, static_cast<qreal>(sci_ask(window_, sci::SCI_POINTXFROMPOSITION, 0, start))};
}

long line_layouts::line_at(int y) const {
    const long height = sci_ask(window_, sci::SCI_TEXTHEIGHT, 0);
    if (y < 0 || height <= 0)
        return -1;
    const long shown = sci_ask(window_, sci::SCI_GETFIRSTVISIBLELINE) + y / height;
    const long line =
        sci_ask(window_, sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(shown));
    if (line < 0 || line >= sci_ask(window_, sci::SCI_GETLINECOUNT))
        return -1;
    // A line folded away or wrapped onto several rows stands elsewhere.
    const long top = sci_ask(window_, sci::SCI_POINTYFROMPOSITION, 0,
                             sci_ask(window_, sci::SCI_POSITIONFROMLINE, line));
    if (y < top || y >= top + sci_ask(window_, sci::SCI_TEXTHEIGHT, line))
        return -1;
    return line;
}

}  // namespace tarnvik
