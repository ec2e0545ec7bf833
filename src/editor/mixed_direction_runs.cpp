#include "mixed_direction_runs.h"

#include "editor/scintilla_text.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;

// Every bit of a style: older components read a mask of the bits to set
// where newer ones ignore the value.
constexpr long all_style_bits = 0xFF;

long ask(const QsciScintillaBase& window, unsigned int msg, unsigned long wparam = 0,
         long lparam = 0) {
    return window.SendScintilla(msg, wparam, lparam);
}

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

// Whether `bytes` may hold right-to-left text: every character that lays
// text right to left is at U+0590 or above, whose UTF-8 lead byte is 0xD6 or
// above.
bool may_hold_right_to_left(const QByteArray& bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0xD6; });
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

// The characters of a line: the byte offset of each, the text they make,
// and the first that lays text right to left.
struct line_characters {
    std::vector<qsizetype> offsets;
    std::vector<char32_t> codes;
    std::vector<qsizetype> text_at;  // where each begins in `text`
    QString text;
    qsizetype first_right_to_left = -1;  // its number, -1 when there is none
};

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

// The lines the window shows, the one cut by the bottom edge among them: the
// first shown row, and the first and last lines of the document there.
// Nothing when none of them may hold right-to-left text.
struct shown_lines {
    long first_shown;
    long first;
    long last;
};

std::optional<shown_lines> shown_lines_with_right_to_left(const QsciScintillaBase& window) {
    const long lines = ask(window, sci::SCI_GETLINECOUNT);
    const long first_shown = ask(window, sci::SCI_GETFIRSTVISIBLELINE);
    const long first = ask(window, sci::SCI_DOCLINEFROMVISIBLE, first_shown);
    const long last = std::min(lines - 1, ask(window, sci::SCI_DOCLINEFROMVISIBLE,
                                              first_shown + ask(window, sci::SCI_LINESONSCREEN)));
    if (first > last ||
        !may_hold_right_to_left(range_bytes(window, ask(window, sci::SCI_POSITIONFROMLINE, first),
                                            ask(window, sci::SCI_GETLINEENDPOSITION, last))))
        return std::nullopt;
    return shown_lines{first_shown, first, last};
}

// A run of one style the component cuts into pieces, measured each by
// itself, from this many bytes on.
constexpr qsizetype longest_whole_run = 300;

// Whether the component cannot lay out the line of `bytes` with `styles`,
// its runs joined: its first strong letter is right to left, so that the
// component measures it the other way round and does not draw it, or the
// run that holds its first right-to-left letter is long enough to be cut
// into pieces measured by themselves.
bool laid_out_wrongly(const QByteArray& bytes, const QByteArray& styles) {
    if (!may_hold_right_to_left(bytes))
        return false;
    const line_characters characters = characters_of(bytes);
    if (characters.first_right_to_left < 0)
        return false;
    if (characters.text.isRightToLeft())
        return true;
    qsizetype run = characters.offsets[characters.first_right_to_left];
    while (run > 0 && styles[run - 1] == styles[run])
        --run;
    return bytes.size() - run >= longest_whole_run;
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
    font.setPointSizeF(ask(window, sci::SCI_STYLEGETSIZEFRACTIONAL, style) / 100.0);
    font.setWeight(static_cast<QFont::Weight>(
        std::clamp<long>(ask(window, sci::SCI_STYLEGETWEIGHT, style), 1, 1000)));
    font.setItalic(ask(window, sci::SCI_STYLEGETITALIC, style) != 0);
    return font;
}

// The lines of the window that the component lays out wrongly, drawn over
// its paint as one paragraph left to right, as the painter lays a text, in
// their styles' fonts and colours. A child of the window's viewport, over
// it, that lets every mouse event through: it paints wherever the viewport
// paints, after it.
class lines_drawn_over : public QWidget {
public:
    explicit lines_drawn_over(QsciScintillaBase& window)
        : QWidget(window.viewport()), window_(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.viewport()->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void draw_line(QPainter& painter, long line, int text_left);

    QsciScintillaBase& window_;
};

void lines_drawn_over::paintEvent(QPaintEvent*) {
    const std::optional<shown_lines> shown = shown_lines_with_right_to_left(window_);
    if (!shown)
        return;
    int text_left = static_cast<int>(ask(window_, sci::SCI_GETMARGINLEFT));
    for (unsigned long margin = 0;
         margin < static_cast<unsigned long>(ask(window_, sci::SCI_GETMARGINS)); ++margin)
        text_left += static_cast<int>(ask(window_, sci::SCI_GETMARGINWIDTHN, margin));
    QPainter painter(this);
    const long rows = ask(window_, sci::SCI_LINESONSCREEN);
    for (long shown_line = shown->first_shown; shown_line <= shown->first_shown + rows;
         ++shown_line) {
        const long line = ask(window_, sci::SCI_DOCLINEFROMVISIBLE, shown_line);
        if (line > shown->last)
            break;
        // A wrapped line's later rows show the same line again.
        if (shown_line > shown->first_shown &&
            line == ask(window_, sci::SCI_DOCLINEFROMVISIBLE, shown_line - 1))
            continue;
        draw_line(painter, line, text_left);
    }
}

void lines_drawn_over::draw_line(QPainter& painter, long line, int text_left) {
    const long start = ask(window_, sci::SCI_POSITIONFROMLINE, line);
    const long end = ask(window_, sci::SCI_GETLINEENDPOSITION, line);
    const QByteArray bytes = range_bytes(window_, start, end);
    const QByteArray styles = range_styles(window_, start, end);
    if (!laid_out_wrongly(bytes, styles))
        return;
    const line_characters characters = characters_of(bytes);
    const auto text_index = [&](qsizetype byte) {
        const auto character =
            std::lower_bound(characters.offsets.begin(), characters.offsets.end(), byte) -
            characters.offsets.begin();
        return character < static_cast<qsizetype>(characters.text_at.size())
                   ? characters.text_at[character]
                   : characters.text.size();
    };
    const int top = static_cast<int>(ask(window_, sci::SCI_POINTYFROMPOSITION, 0, start));
    const int height = static_cast<int>(ask(window_, sci::SCI_TEXTHEIGHT, line));
    const int left = static_cast<int>(ask(window_, sci::SCI_POINTXFROMPOSITION, 0, start));
    const QRect band(text_left, top, width() - text_left, height);

    // The line's ground, as the component lays it under the line: the
    // caret's line has a colour of its own where it is shown.
    const long caret_line =
        ask(window_, sci::SCI_LINEFROMPOSITION, ask(window_, sci::SCI_GETCURRENTPOS));
    const bool caret_band = ask(window_, sci::SCI_GETCARETLINEVISIBLE) != 0 && caret_line == line;
    const long ground = ask(window_, sci::SCI_STYLEGETBACK, sci::STYLE_DEFAULT);
    painter.save();
    painter.setClipRect(band);
    painter.fillRect(band,
                     style_colour(caret_band ? ask(window_, sci::SCI_GETCARETLINEBACK) : ground));

    // Each style run takes its style's font and colours; the selection is
    // shown in the window's colours for it.
    QList<QTextLayout::FormatRange> formats;
    qreal ascent = 0;
    for (qsizetype at = 0; at < styles.size();) {
        qsizetype to = at + 1;
        while (to < styles.size() && styles[to] == styles[at])
            ++to;
        const auto style = static_cast<unsigned char>(styles[at]);
        QTextLayout::FormatRange range;
        range.start = text_index(at);
        range.length = text_index(to) - range.start;
        const QFont font = style_font(window_, style);
        ascent = std::max(ascent, QFontMetricsF(font, this).ascent());
        range.format.setFont(font);
        range.format.setForeground(style_colour(ask(window_, sci::SCI_STYLEGETFORE, style)));
        const long back = ask(window_, sci::SCI_STYLEGETBACK, style);
        if (back != ground && !caret_band)
            range.format.setBackground(style_colour(back));
        formats.append(range);
        at = to;
    }
    const long selection_start = std::max(start, ask(window_, sci::SCI_GETSELECTIONSTART));
    const long selection_end = std::min(end, ask(window_, sci::SCI_GETSELECTIONEND));
    if (selection_start < selection_end) {
        QTextLayout::FormatRange range;
        range.start = text_index(selection_start - start);
        range.length = text_index(selection_end - start) - range.start;
        range.format.setBackground(window_.palette().color(QPalette::Highlight));
        range.format.setForeground(window_.palette().color(QPalette::HighlightedText));
        formats.append(range);
    }
    const QFont ground_font = style_font(window_, sci::STYLE_DEFAULT);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setTabStopDistance(ask(window_, sci::SCI_GETTABWIDTH) *
                              QFontMetricsF(ground_font, this).horizontalAdvance(QLatin1Char(' ')));
    QTextLayout layout(characters.text, ground_font, this);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine laid = layout.createLine();
    layout.endLayout();
    if (laid.isValid())
        layout.draw(&painter, QPointF(left, top + ascent - laid.ascent()));
    painter.restore();
}

}  // namespace

mixed_direction_runs::mixed_direction_runs(QsciScintillaBase& window)
    : QObject(&window), window_(window), viewport_(window.viewport()) {
    viewport_->installEventFilter(this);
    over_ = new lines_drawn_over(window);
}

bool mixed_direction_runs::eventFilter(QObject* watched, QEvent* event) {
    // The viewport as it was made: its events go on while the window goes.
    if (watched != viewport_)
        return false;
    if (event->type() == QEvent::Paint)
        join_shown_lines();
    else if (event->type() == QEvent::Resize)
        over_->setGeometry(viewport_->rect());
    return false;
}

void mixed_direction_runs::join_shown_lines() {
    // Without a lexer of the component's own the styles are the owner's.
    const long lexer = ask(window_, sci::SCI_GETLEXER);
    if (lexer == sci::SCLEX_CONTAINER || lexer == sci::SCLEX_NULL)
        return;
    const std::optional<shown_lines> shown = shown_lines_with_right_to_left(window_);
    if (!shown)
        return;
    const long lines = ask(window_, sci::SCI_GETLINECOUNT);
    const long first = shown->first;
    const long last = shown->last;

    // The lexer styles the shown lines now, as the paint would.
    const long end = last + 1 < lines ? ask(window_, sci::SCI_POSITIONFROMLINE, last + 1)
                                      : ask(window_, sci::SCI_GETLENGTH);
    long styled = ask(window_, sci::SCI_GETENDSTYLED);
    if (styled < end) {
        ask(window_, sci::SCI_COLOURISE,
            ask(window_, sci::SCI_POSITIONFROMLINE,
                ask(window_, sci::SCI_LINEFROMPOSITION, styled)),
            end);
        styled = ask(window_, sci::SCI_GETENDSTYLED);
    }
    for (long line = first; line <= last; ++line) {
        if (ask(window_, sci::SCI_GETLINEENDPOSITION, line) <= styled)
            join_line(line);
    }
    // Setting styles moves the end of the styled text to the last one set;
    // it goes back where the lexer left it, so that the paint does not style
    // the joined lines again.
    ask(window_, sci::SCI_STARTSTYLING, static_cast<unsigned long>(styled), all_style_bits);
}

void mixed_direction_runs::join_line(long line) {
    const long start = ask(window_, sci::SCI_POSITIONFROMLINE, line);
    const long end = ask(window_, sci::SCI_GETLINEENDPOSITION, line);
    const QByteArray bytes = range_bytes(window_, start, end);
    if (!may_hold_right_to_left(bytes))
        return;
    const line_characters characters = characters_of(bytes);
    // A line laid right to left is drawn over the component's paint, in
    // its own styles (see lines_drawn_over).
    if (characters.first_right_to_left < 0 || characters.text.isRightToLeft())
        return;
    const qsizetype first_rtl = characters.offsets[characters.first_right_to_left];
    const QByteArray styles = range_styles(window_, start, end);
    std::vector<qsizetype> run_starts{0};
    for (qsizetype at = 1; at < styles.size(); ++at) {
        if (styles[at] != styles[at - 1])
            run_starts.push_back(at);
    }
    // Nothing follows the run that holds the first right-to-left character.
    if (std::upper_bound(run_starts.begin(), run_starts.end(), first_rtl) == run_starts.end())
        return;
    // Back to the last run start from which the line's text is laid left to
    // right, as the component lays a run, by its first strong letter (one
    // outside an isolate): the start of the run that holds the last
    // left-to-right letter before the first right-to-left one, unless an
    // isolate holds that letter.
    qsizetype joined = 0;
    for (qsizetype letter = characters.first_right_to_left; letter-- > 0;) {
        if (QChar::direction(characters.codes[letter]) != QChar::DirL)
            continue;
        const qsizetype run = *std::prev(
            std::upper_bound(run_starts.begin(), run_starts.end(), characters.offsets[letter]));
        const auto character =
            std::lower_bound(characters.offsets.begin(), characters.offsets.end(), run) -
            characters.offsets.begin();
        if (!QStringView(characters.text).mid(characters.text_at[character]).isRightToLeft()) {
            joined = run;
            break;
        }
    }
    const char style = styles[joined];
    if (std::all_of(styles.begin() + joined, styles.end(), [&](char s) { return s == style; }))
        return;
    ask(window_, sci::SCI_STARTSTYLING, static_cast<unsigned long>(start + joined), all_style_bits);
    ask(window_, sci::SCI_SETSTYLING, static_cast<unsigned long>(bytes.size() - joined),
        static_cast<unsigned char>(style));
}

}  // namespace tarnvik
