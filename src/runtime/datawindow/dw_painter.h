#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;
class QWidget;

namespace tarnvik {

class dw_store;
struct dw_object;

// How a list's text is set, on paper as on screen so that both show the
// same glyphs: letter by letter, without the font's ligatures ("ﬁ" for
// "fi"), so that the text a reader of a PDF finds and searches is the text
// of the cell. Latin, Greek and Cyrillic need no shaping to read right; a
// run of any other script is shaped (see dw_text_shaped_runs).
constexpr QFont::StyleStrategy dw_text_strategy = QFont::PreferNoShaping;

// The parts of `text` (start and length in UTF-16 units) that are shaped: each
// run of letters of a script other than Latin, Greek and Cyrillic (Arabic
// joins its letters, Burmese sets a vowel before the consonant it follows),
// with the signs of no script of their own (spaces, digits, marks, joiners)
// that stand among or after them. Signs before the first letter go with it;
// a text of no letter at all is not shaped. Letters outside the first 65,536
// code points (Adlam, Sogdian) are read whole.
std::vector<std::pair<qsizetype, qsizetype>> dw_text_shaped_runs(QStringView text);

// The shaped texts a window drew last, laid out and their ink found, so that
// a repaint or a sideways scroll draws a cell it drew before without
// shaping it again. A layout is kept for its text, its font, the resolution
// of the device it is drawn on and its direction: any other text, font,
// size (a zoom), resolution or direction is laid out anew. It holds at most
// `most` units of cost, a text's UTF-16 units and `per_text` more for each;
// the ones used longest ago go first. It belongs to one thread, as fonts do.
class dw_shaped_layouts {
public:
    static constexpr qsizetype per_text = 64;
    static constexpr qsizetype most = qsizetype(1) << 18;

    dw_shaped_layouts();
    ~dw_shaped_layouts();
    dw_shaped_layouts(const dw_shaped_layouts&) = delete;
    dw_shaped_layouts& operator=(const dw_shaped_layouts&) = delete;

    // How many texts it holds, and their cost.
    qsizetype count() const;
    qsizetype cost() const;

    // A text laid out (defined where texts are drawn), and the layouts held.
    struct laid_text;
    struct held;

private:
    friend void dw_draw_text(QPainter& p, const QRectF& box, const QRectF& room, int align,
                             const QString& text, dw_shaped_layouts* layouts);
    std::unique_ptr<held> held_;
};

// Where and how the definition's objects are drawn: the list control's
// viewport or a printed page.
struct dw_paint_target {
    // The colours the run time's colour codes stand for. On paper the window
    // text is black and the window background is the paper itself.
    QPalette palette;
    // The face and size of objects that name none.
    QFont base_font;
    // Pixels per definition unit and per point of a font height, zoom
    // included.
    double px_per_x_unit = 1;
    double px_per_y_unit = 1;
    double px_per_point = 96.0 / 72.0;
    // The screen's widget, whose style draws buttons; none on paper, where
    // buttons are not printed.
    const QWidget* widget = nullptr;
    // Fonts kept between paints (none: made again for every painter).
    QHash<QString, QFont>* fonts = nullptr;
    // Shaped texts kept between paints (none: each laid out where drawn).
    dw_shaped_layouts* shaped_layouts = nullptr;
    bool paper() const { return widget == nullptr; }
};

// The width in pixels a cell needs to show the widest of the texts added
// whole in one font, each laid out as dw_draw_text lays it out: the text's
// advance and the room the painter keeps free either side of it, which ink
// past the advance may take. It reads nothing of a
// list, so that the thread that makes a list's rows may measure them, with a
// font of its own (a font shared with the window's thread is not to be used
// on two threads at once).
class dw_text_measure {
public:
    // The measure keeps a copy of `font` with a private part of its own (see
    // dw_font_of_its_own), so that measures on several threads may be made
    // from one font.
    explicit dw_text_measure(const QFont& font);
    void add(const QString& text);
    // The room alone when no text was added.
    double width() const;

private:
    QFont font_;
    QFontMetricsF metrics_;
    // The font's metrics shaped and letter by letter, as a text that needs
    // shaping sets its runs, made for the first such text.
    std::optional<QFontMetricsF> shaped_metrics_;
    std::optional<QFontMetricsF> unshaped_metrics_;
    double widest_ = 0;
};

// A copy of `font` that shares nothing with it: copies of a font share one
// private part, in which each thread that draws or measures with any of them
// keeps the font engines it finds, so that two threads must not use copies
// of one font at once.
QFont dw_font_of_its_own(const QFont& font);

// What a dw_text_measure on `font` gives for the texts text_at(0) to
// text_at(count - 1): the widest of a list's texts. Names in shaped scripts
// cost microseconds each to measure, a million of them seconds, so the
// texts are measured on as many threads as the machine runs at once (at most
// eight), each with a font of its own; `text_at` is called from each of them
// at once. Asks for the Cancel of the calling thread (dw_check_interrupt)
// between slices of the texts: a Cancel stops every thread before it throws.
double dw_widest_text_width(const QFont& font, int64_t count,
                            const std::function<QString(int64_t)>& text_at);

// Draws `text` on one line in `box`, placed as QPainter::drawText places it
// by `align`, cut at the box's edges and at the painter's clip.
//
// The text is laid out whole, as the painter lays it out (in its direction),
// each run shaped as its script needs (see dw_text_shaped_runs), and only the
// clip cuts it: right-to-left and mixed texts keep their order, tabs and line
// ends stand as blanks. A PDF holds every text drawn as its text, clipped
// away or not, and a reader of the file finds, copies and hears it: a text
// that shows, even in part, is drawn whole, so that a search finds a name its
// column cuts; a text of which nothing shows (a cell beyond the edge of a
// printed window or page) is not drawn at all. A clip costs a PDF a path
// and a saved state: the text is clipped only where its own ink (its first
// and last glyphs, as it stands, and its letters' height) can pass its box.
void dw_draw_text(QPainter& p, const QRectF& box, int align, const QString& text);
// The same, the text placed by `align` in `box` and cut at the edges of
// `room`, a rectangle around the box whose margin the letters' ink may take;
// a shaped text's layout taken from `layouts` (and kept there) when it holds
// one for the text as the painter draws it.
void dw_draw_text(QPainter& p, const QRectF& box, const QRectF& room, int align,
                  const QString& text, dw_shaped_layouts* layouts = nullptr);

// A property of an object for a row: a constant as it stands, an expression
// evaluated by the store (an object without a name: the default before the
// expression).
QString dw_property(dw_store& store, const dw_object& obj, const QString& name,
                    QStringView property, int32_t row);

// Draws the objects of a store's definition for one row, by one set of rules
// for the screen and for paper, so that both show the same:
//
// - border 0 none, 1 shadow box, 2 box, 3 resize (drawn as a box), 4
//   underline, 5 3D lowered, 6 3D raised;
// - background.mode 1 is transparent; any other mode fills the object with
//   its background.color;
// - rectangles and round rectangles fill their rectangle with brush.color
//   (hatch 7: no fill) inside a pen of pen.width (pen.style 5: no pen);
//   ellipses do the same in the ellipse the rectangle bounds; lines go from
//   (x1, y1) to (x2, y2) in their pen;
// - columns and computed fields show the store's shown_text (formats, code
//   tables and drop-downs applied), text objects their text.
//
// Property values are read for the row: a constant as it stands, an
// expression evaluated by the store.
class dw_painter {
public:
    dw_painter(dw_store& store, const dw_paint_target& target);

    // The rectangle of `obj` for `row` in pixels, its band's top left at
    // `origin`.
    QRectF rect(const dw_object& obj, const QString& name, int32_t row, QPointF origin) const;
    // Whether `obj` is visible for `row`.
    bool shown(const dw_object& obj, const QString& name, int32_t row) const;
    // Draws `obj` for `row`, its band's top left at `origin`.
    void paint(QPainter& p, const dw_object& obj, const QString& name, int32_t row, QPointF origin);
    // The width in pixels `obj` needs for `row` to show the widest of `texts`
    // whole: the text in the object's font and the room kept free either side
    // of it. One font metrics measures them all.
    double text_width(const dw_object& obj, const QString& name, int32_t row,
                      const QStringList& texts);
    // The font `obj` is drawn in for `row`.
    const QFont& object_font(const dw_object& obj, const QString& name, int32_t row) {
        return font_of(obj, name, row);
    }

private:
    QString prop(const dw_object& obj, const QString& name, QStringView property,
                 int32_t row) const {
        return dw_property(store_, obj, name, property, row);
    }
    double number(const dw_object& obj, const QString& name, QStringView property,
                  int32_t row) const;
    std::optional<QColor> colour(const QString& code) const;
    const QFont& font_of(const dw_object& obj, const QString& name, int32_t row);
    void paint_drawing(QPainter& p, const dw_object& obj, const QString& name, int32_t row,
                       const QRectF& r);
    void paint_line(QPainter& p, const dw_object& obj, const QString& name, int32_t row,
                    QPointF origin);
    void paint_border(QPainter& p, int border, const QRectF& r) const;

    // Whether none of `properties` of `obj` is driven by an expression.
    static bool constant(const dw_object& obj, std::initializer_list<QStringView> properties);

    dw_store& store_;
    const dw_paint_target& target_;
    QHash<QString, QFont> own_fonts_;
    // What is the same for every row of an object whose properties for it
    // are constants, found once a paint: its font, and its rectangle with
    // the band's top left at (0, 0). A paint draws one definition.
    QHash<const dw_object*, QFont> constant_fonts_;
    mutable QHash<const dw_object*, std::optional<QRectF>> constant_rects_;
};

}  // namespace tarnvik
