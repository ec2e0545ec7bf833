#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

class QsciScintillaBase;
class QWidget;

namespace tarnvik {

// The colour the component shows a selection in until it is told another,
// and the other selections of a rectangle.
inline constexpr long component_selection_back = 0xC0C0C0;
inline constexpr long component_additional_selection_back = 0xD7D7D7;

// A style's colour, which the component keeps as 0xBBGGRR.
QColor style_colour(long bgr);

// A style's font as the component makes it.
QFont style_font(const QsciScintillaBase& window, unsigned long style);

// The text area's left edge in the viewport: the margins and the padding
// before the text.
int text_left_of(const QsciScintillaBase& window);

// The scroll width that reaches a line's text drawn up to `right` of the
// viewport, the caret behind it included.
long scroll_width_for(const QsciScintillaBase& window, qreal right);

// Whether `bytes` may hold right-to-left text: every character that lays
// text right to left is at U+0590 or above, whose UTF-8 lead byte is 0xD6 or
// above.
bool may_hold_right_to_left(const QByteArray& bytes);

// The characters of a line: the byte offset of each, the text they make,
// and the first that lays text right to left.
struct line_characters {
    std::vector<qsizetype> offsets;
    std::vector<char32_t> codes;
    std::vector<qsizetype> text_at;  // where each begins in `text`
    QString text;
    qsizetype first_right_to_left = -1;  // its number, -1 when there is none
};

// Where a line stands now: its first position and the x of the viewport
// where its text begins.
struct line_place {
    long start = 0;
    qreal left = 0;
};

// A line with a right-to-left letter, laid out as it is drawn: its text in
// its styles' fonts and colours, in one line left to right.
struct laid_line {
    line_characters characters;
    QByteArray styles;                   // the style of each byte
    QHash<unsigned char, QColor> fores;  // the colour of each of those styles' letters
    QTextLayout layout;
    qreal ascent = 0;  // the tallest ascent of its styles' fonts
    qreal width = 0;   // from the text's left edge to its right edge

    QTextLine line() const { return layout.lineAt(0); }

    // The document position nearest to `x` of the viewport.
    long position_at(const line_place& place, qreal x) const {
        return place.start +
               byte_offset(line().xToCursor(x - place.left, QTextLine::CursorBetweenCharacters));
    }

    // The x of the viewport where the caret at `position` is drawn: where
    // the next letter goes.
    qreal caret_x(const line_place& place, long position) const {
        return place.left + line().cursorToX(text_index(position - place.start));
    }

    // Where the character at byte `byte` of the line begins in the text;
    // the text's end for the line's end.
    int text_index(qsizetype byte) const {
        const auto character =
            std::lower_bound(characters.offsets.begin(), characters.offsets.end(), byte) -
            characters.offsets.begin();
        return static_cast<int>(character < static_cast<qsizetype>(characters.text_at.size())
                                    ? characters.text_at[character]
                                    : characters.text.size());
    }

    // The byte of the line where the character at `index` of the text
    // begins; the line's length for the text's end.
    long byte_offset(int index) const {
        const auto character =
            std::lower_bound(characters.text_at.begin(), characters.text_at.end(), index) -
            characters.text_at.begin();
        return static_cast<long>(character < static_cast<qsizetype>(characters.offsets.size())
                                     ? characters.offsets[character]
                                     : styles.size());
    }
};

// The layouts of a window's lines that hold right-to-left letters, each made
// once for its text, styles and fonts, and where the lines stand.
class line_layouts {
public:
    line_layouts(QsciScintillaBase& window, QWidget& device) : window_(window), device_(device) {}

    // The layout of `line` as it stands now; null when it holds no
    // right-to-left letter.
    std::shared_ptr<const laid_line> of(long line);

    // The document line drawn at `y` of the viewport; -1 for none.
    long line_at(int y) const;

    // Where `line` stands now.
    line_place place_of(long line) const;

    long selection_back = component_selection_back;
    long additional_selection_back = component_additional_selection_back;
    bool caret_shown = true;  // in the visible half of its period
    // While text is dragged over the window, only the place it would be
    // dropped at has a caret: -1 for none on a line drawn over.
    bool dragged_over = false;
    long drop_at = -1;

private:
    std::shared_ptr<const laid_line> lay_out(const QByteArray& bytes, const QByteArray& styles);

    QsciScintillaBase& window_;
    QWidget& device_;  // the fonts are measured for its screen
    QHash<QByteArray, std::shared_ptr<const laid_line>> laid_;
};

}  // namespace tarnvik
