#include "dw_painter.h"

#include "dw_color.h"
#include "dw_definition.h"
#include "dw_interrupt.h"
#include "dw_number.h"
#include "dw_store.h"
#include "runtime/painter_scope.h"

#include <qdrawutil.h>
#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace tarnvik {

namespace {

constexpr int64_t window_background = 0x40000000;
// The pixels kept free between a text and either side of its object.
constexpr int text_inset = 1;

// The Marlett font's arrow characters, drawn as triangles.
void draw_marlett(QPainter& p, const QString& text, const QRectF& rect, const QColor& color,
                  double font_px) {
    if (text.isEmpty())
        return;
    const QChar c = text[0];
    const double side = std::max(3.0, std::min({rect.width(), rect.height(), font_px}) * 0.6);
    const QPointF centre(rect.left() + side / 2 + 1, rect.center().y());
    const double h = side / 2;
    QPolygonF tri;
    if (c == u't' || c == u'5')  // up
        tri << QPointF(centre.x() - h, centre.y() + h / 2)
            << QPointF(centre.x() + h, centre.y() + h / 2)
            << QPointF(centre.x(), centre.y() - h / 2);
    else if (c == u'u' || c == u'6')  // down
        tri << QPointF(centre.x() - h, centre.y() - h / 2)
            << QPointF(centre.x() + h, centre.y() - h / 2)
            << QPointF(centre.x(), centre.y() + h / 2);
    else if (c == u'3')  // left
        tri << QPointF(centre.x() + h / 2, centre.y() - h)
            << QPointF(centre.x() + h / 2, centre.y() + h)
            << QPointF(centre.x() - h / 2, centre.y());
    else if (c == u'4')  // right
        tri << QPointF(centre.x() - h / 2, centre.y() - h)
            << QPointF(centre.x() - h / 2, centre.y() + h)
            << QPointF(centre.x() + h / 2, centre.y());
    else
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tri);
    p.restore();
}

}  // namespace

dw_painter::dw_painter(dw_store& store, const dw_paint_target& target)
    : store_(store), target_(target) {}

QString dw_property(dw_store& store, const dw_object& obj, const QString& name,
                    QStringView property, int32_t row) {
    const QString* raw = obj.properties.find(property);
    if (!raw)
        return {};
    const qsizetype tab = raw->indexOf(u'\t');
    if (tab < 0)
        return *raw;
    // The store finds objects by name: one without a name keeps its default.
    if (name.isEmpty())
        return raw->left(tab);
    return store.property_value(name, property.toString(), row);
}

double dw_painter::number(const dw_object& obj, const QString& name, QStringView property,
                          int32_t row) const {
    return prop(obj, name, property, row).toDouble();
}

std::optional<QColor> dw_painter::colour(const QString& code) const {
    // On paper the window background is the paper: nothing to paint.
    if (target_.paper()) {
        bool ok = false;
        if (code.trimmed().toLongLong(&ok) == window_background && ok)
            return std::nullopt;
    }
    return dw_color(code, target_.palette);
}

bool dw_painter::constant(const dw_object& obj, std::initializer_list<QStringView> properties) {
    for (const QStringView property : properties)
        if (const QString* raw = obj.properties.find(property); raw && raw->contains(u'\t'))
            return false;
    return true;
}

QRectF dw_painter::rect(const dw_object& obj, const QString& name, int32_t row,
                        QPointF origin) const {
    const auto at_origin = [&] {
        const double sx = target_.px_per_x_unit;
        const double sy = target_.px_per_y_unit;
        return QRectF(dw_drawable(number(obj, name, u"x", row) * sx),
                      dw_drawable(number(obj, name, u"y", row) * sy),
                      dw_drawable(number(obj, name, u"width", row) * sx),
                      dw_drawable(number(obj, name, u"height", row) * sy));
    };
    auto known = constant_rects_.find(&obj);
    if (known == constant_rects_.end())
        known = constant_rects_.insert(&obj, constant(obj, {u"x", u"y", u"width", u"height"})
                                                 ? std::optional(at_origin())
                                                 : std::nullopt);
    return (*known ? **known : at_origin()).translated(origin);
}

bool dw_painter::shown(const dw_object& obj, const QString& name, int32_t row) const {
    return prop(obj, name, u"visible", row).trimmed() != u"0";
}

const QFont& dw_painter::font_of(const dw_object& obj, const QString& name, int32_t row) {
    if (const auto known = constant_fonts_.constFind(&obj); known != constant_fonts_.cend())
        return *known;
    const QString face = prop(obj, name, u"font.face", row);
    const double height = number(obj, name, u"font.height", row);
    const int weight = prop(obj, name, u"font.weight", row).toInt();
    const bool italic = prop(obj, name, u"font.italic", row) == u"1";
    const bool underline = prop(obj, name, u"font.underline", row) == u"1";
    const int family = prop(obj, name, u"font.family", row).toInt();
    const int pitch = prop(obj, name, u"font.pitch", row).toInt();
    const QString key = QStringLiteral("%1|%2|%3|%4%5|%6|%7")
                            .arg(face)
                            .arg(height)
                            .arg(weight)
                            .arg(int(italic))
                            .arg(int(underline))
                            .arg(family)
                            .arg(pitch);
    QHash<QString, QFont>& fonts = target_.fonts ? *target_.fonts : own_fonts_;
    const bool same_every_row =
        constant(obj, {u"font.face", u"font.height", u"font.weight", u"font.italic",
                       u"font.underline", u"font.family", u"font.pitch"});
    auto found = fonts.find(key);
    if (found != fonts.end())
        return same_every_row ? *constant_fonts_.insert(&obj, *found) : *found;
    const QFont& base = target_.base_font;
    QFont f(face.isEmpty() ? base.family() : face);
    // Negative heights are points, positive ones units; none is the base
    // font's size.
    double px = 0;
    if (height < 0)
        px = -height * target_.px_per_point;
    else if (height > 0)
        px = height * target_.px_per_y_unit;
    else if (base.pointSizeF() > 0)
        px = base.pointSizeF() * target_.px_per_point;
    else
        px = base.pixelSize() * target_.px_per_point * 72.0 / 96.0;
    f.setPixelSize(std::max(1, int(std::lround(dw_drawable(px)))));
    f.setWeight(QFont::Weight(std::clamp(weight > 0 ? weight : 400, 100, 900)));
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleHint(family == 1 ? QFont::Serif : family == 3 ? QFont::TypeWriter : QFont::SansSerif);
    f.setFixedPitch(pitch == 1 || family == 3);
    f.setStyleStrategy(dw_text_strategy);
    const QFont& font = *fonts.insert(key, f);
    return same_every_row ? *constant_fonts_.insert(&obj, font) : font;
}

void dw_painter::paint_drawing(QPainter& p, const dw_object& obj, const QString& name, int32_t row,
                               const QRectF& r) {
    const bool ellipse = obj.kind == u"ellipse";
    const auto brush = colour(prop(obj, name, u"brush.color", row));
    const auto pen = colour(prop(obj, name, u"pen.color", row));
    // Hatch 7 is the run time's transparent brush, pen style 5 its null pen.
    const bool filled = brush && prop(obj, name, u"brush.hatch", row) != u"7";
    const bool outlined = pen && prop(obj, name, u"pen.style", row).toInt() != 5;
    const double pen_width =
        std::max(1.0, dw_drawable(number(obj, name, u"pen.width", row) * target_.px_per_y_unit));
    p.save();
    if (ellipse)
        p.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        if (ellipse) {
            p.setPen(Qt::NoPen);
            p.setBrush(*brush);
            p.drawEllipse(r);
        } else {
            p.fillRect(r, *brush);
        }
    }
    if (outlined) {
        // The pen stays inside the object's rectangle.
        QPen qp(*pen, std::min(pen_width, std::min(r.width(), r.height())));
        qp.setJoinStyle(Qt::MiterJoin);
        p.setPen(qp);
        p.setBrush(Qt::NoBrush);
        const double half = qp.widthF() / 2;
        const QRectF inside = r.adjusted(half, half, -half, -half);
        if (ellipse)
            p.drawEllipse(inside);
        else
            p.drawRect(inside);
    }
    p.restore();
}

void dw_painter::paint_line(QPainter& p, const dw_object& obj, const QString& name, int32_t row,
                            QPointF origin) {
    if (prop(obj, name, u"pen.style", row).toInt() == 5)
        return;
    const auto pen = colour(prop(obj, name, u"pen.color", row));
    if (!pen)
        return;
    const double sx = target_.px_per_x_unit;
    const double sy = target_.px_per_y_unit;
    const auto point = [&](QStringView x, QStringView y) {
        return QPointF(origin.x() + dw_drawable(number(obj, name, x, row) * sx),
                       origin.y() + dw_drawable(number(obj, name, y, row) * sy));
    };
    p.save();
    p.setPen(QPen(*pen, std::max(1.0, dw_drawable(number(obj, name, u"pen.width", row) * sy))));
    p.drawLine(point(u"x1", u"y1"), point(u"x2", u"y2"));
    p.restore();
}

void dw_painter::paint_border(QPainter& p, int border, const QRectF& r) const {
    const QPalette& pal = target_.palette;
    const QRect ri = r.toAlignedRect().adjusted(0, 0, -1, -1);
    switch (border) {
        case 1:  // shadow box
            p.setPen(pal.color(QPalette::Text));
            p.drawRect(ri);
            p.drawLine(ri.left() + 2, ri.bottom() + 1, ri.right() + 1, ri.bottom() + 1);
            p.drawLine(ri.right() + 1, ri.top() + 2, ri.right() + 1, ri.bottom() + 1);
            break;
        case 2:  // box
        case 3:  // resize: a box the user may drag
            p.setPen(pal.color(QPalette::Text));
            p.drawRect(ri);
            break;
        case 4:  // underline, where a box has its bottom edge
            p.setPen(pal.color(QPalette::Text));
            p.drawLine(ri.left(), ri.bottom() + 1, ri.right() + 1, ri.bottom() + 1);
            break;
        case 5:  // 3D lowered
            qDrawShadePanel(&p, r.toAlignedRect(), pal, true, 1);
            break;
        case 6:  // 3D raised
            qDrawShadePanel(&p, r.toAlignedRect(), pal, false, 1);
            break;
        default:
            break;
    }
}

void dw_painter::paint(QPainter& p, const dw_object& obj, const QString& name, int32_t row,
                       QPointF origin) {
    const QString& kind = obj.kind;
    if (kind == u"line") {
        paint_line(p, obj, name, row, origin);
        return;
    }
    const QRectF r = rect(obj, name, row, origin);
    if (kind == u"rectangle" || kind == u"roundrectangle" || kind == u"ellipse") {
        paint_drawing(p, obj, name, row, r);
        return;
    }
    if (kind == u"button") {
        // A button is a control of the screen; paper does not print it.
        if (!target_.widget)
            return;
        QStyleOptionButton opt;
        opt.rect = r.toAlignedRect();
        opt.text = prop(obj, name, u"text", row);
        opt.state = QStyle::State_Enabled | QStyle::State_Raised;
        opt.palette = target_.palette;
        target_.widget->style()->drawControl(QStyle::CE_PushButton, &opt, &p, target_.widget);
        return;
    }
    if (kind != u"text" && kind != u"column" && kind != u"compute")
        return;
    // An object that lies wholly outside its band's clip shows nothing, and
    // is not drawn: on paper, and in a PDF of the screen, text clipped away
    // is still the file's text, which a reader copies, searches and reads
    // aloud (the grid's hidden "currentcolumnname" below the header, say).
    if (p.hasClipping() && !r.isEmpty() && !p.clipBoundingRect().intersects(r))
        return;

    if (prop(obj, name, u"background.mode", row) != u"1")
        if (const auto bg = colour(prop(obj, name, u"background.color", row)))
            p.fillRect(r, *bg);

    const QString text =
        kind == u"text" ? prop(obj, name, u"text", row) : store_.shown_text(row, obj, name);
    const QColor ink =
        colour(prop(obj, name, u"color", row)).value_or(target_.palette.color(QPalette::Text));
    const QFont& font = font_of(obj, name, row);
    if (font.family().compare(u"marlett", Qt::CaseInsensitive) == 0) {
        draw_marlett(p, text, r, ink, QFontInfo(font).pixelSize());
    } else if (!text.isEmpty()) {
        int align = Qt::AlignVCenter;
        switch (prop(obj, name, u"alignment", row).toInt()) {
            case 1:
                align |= Qt::AlignRight;
                break;
            case 2:
                align |= Qt::AlignHCenter;
                break;
            default:
                align |= Qt::AlignLeft;
                break;
        }
        p.setFont(font);
        p.setPen(ink);
        // Placed inside the room kept free either side, which a letter's ink
        // may take (an italic stroke, a digit's bearing) unclipped.
        dw_draw_text(p, r.adjusted(text_inset, 0, -text_inset, 0), r, align, text,
                     target_.shaped_layouts);
    }
    const int border = prop(obj, name, u"border", row).toInt();
    if (border > 0)
        paint_border(p, border, r);
}

namespace {

// Whether a letter of `script` is set unshaped: the scripts whose letters
// read right one by one, to which a font's shaping adds only ligatures.
bool set_unshaped(QChar::Script script) {
    return script == QChar::Script_Latin || script == QChar::Script_Greek ||
           script == QChar::Script_Cyrillic;
}

// Whether a sign of `script` goes with the letters around it: spaces,
// digits, punctuation, marks, joiners and what no script claims.
bool of_no_script(QChar::Script script) {
    return script == QChar::Script_Common || script == QChar::Script_Inherited ||
           script == QChar::Script_Unknown;
}

// Below Greek and Coptic every character is Latin or of no script.
constexpr char16_t first_other_script = 0x0370;

bool all_unshaped_at_a_glance(QStringView text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < first_other_script; });
}

// `text` as drawText sets it on one line: tabs and line ends stand as blanks
// (qt_format_text's rule for a single line without expanded tabs).
QString one_line(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return line;
}

// A text laid out as QPainter::drawText(box, flags, text) lays it out for a
// single line, each run in the font its script needs: the list's font, set
// letter by letter, and the same font shaped for the runs that need it.
struct shaped_layout {
    QTextLayout layout;
    double height = 0;  // the lines' height, as drawText stacks them

    shaped_layout(const QString& line, const QFont& font, const QPaintDevice* device,
                  Qt::LayoutDirection direction,
                  const std::vector<std::pair<qsizetype, qsizetype>>& shaped)
        : layout(line, unshaped(font), const_cast<QPaintDevice*>(device)) {
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        QTextCharFormat shaping;
        shaping.setFontStyleStrategy(shaped_layout::shaped(font).styleStrategy());
        QList<QTextLayout::FormatRange> formats;
        formats.reserve(qsizetype(shaped.size()));
        for (const auto& [start, length] : shaped)
            formats.append({int(start), int(length), shaping});
        layout.setFormats(formats);
        layout.setCacheEnabled(true);
        const double leading = QFontMetricsF(font, device).leading();
        height = -leading;
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(0x01000000);
            height = std::ceil(height + leading);
            l.setPosition(QPointF(0, height));
            height += l.height();
        }
        layout.endLayout();
    }

    // The font as a run that needs shaping is set in.
    static QFont shaped(QFont font) {
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
        return font;
    }

    static QFont unshaped(QFont font) {
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        return font;
    }

    // Where a line's left end stands from the box's left edge.
    static double line_left(const QTextLine& line, const QRectF& box, int align) {
        if (align & Qt::AlignRight)
            return box.width() - line.horizontalAdvance();
        if (align & Qt::AlignHCenter)
            return (box.width() - line.horizontalAdvance()) / 2;
        return 0;
    }

    // The ink of every glyph of each line, in the layout's coordinates (each
    // line's left end at 0); empty where nothing is inked.
    std::vector<QRectF> line_inks() const {
        std::vector<QRectF> inks;
        inks.reserve(size_t(layout.lineCount()));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            QRectF all;
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> at = run.positions();
                for (qsizetype g = 0; g < glyphs.size() && g < at.size(); ++g) {
                    const QRectF one = font.boundingRect(glyphs[g]).translated(at[g]);
                    if (!one.isEmpty())
                        all |= one;
                }
            }
            inks.push_back(all);
        }
        return inks;
    }
};

// `align` as drawText reads it in `direction`: left and right are the
// ends where the text begins and ends unless they are absolute, so that a
// painter laying out right to left sets a text "aligned left" at the right.
int visual_alignment(Qt::LayoutDirection direction, int align) {
    if (!(align & Qt::AlignHorizontal_Mask))
        align |= Qt::AlignLeft;
    if (direction == Qt::RightToLeft && !(align & Qt::AlignAbsolute) &&
        (align & (Qt::AlignLeft | Qt::AlignRight)))
        align ^= Qt::AlignLeft | Qt::AlignRight;
    return align | Qt::AlignAbsolute;
}

}  // namespace

struct dw_shaped_layouts::laid_text {
    shaped_layout laid;
    std::vector<QRectF> inks;  // each line's, its left end at 0

    laid_text(const QString& line, const QFont& font, const QPaintDevice* device,
              Qt::LayoutDirection direction,
              const std::vector<std::pair<qsizetype, qsizetype>>& shaped)
        : laid(line, font, device, direction, shaped), inks(laid.line_inks()) {}

    // The ink of every line placed as in `box` by `align` (as drawText reads
    // it), in the layout's coordinates; empty when nothing is inked.
    QRectF ink(const QRectF& box, int align) const {
        QRectF all;
        for (int i = 0; i < laid.layout.lineCount() && size_t(i) < inks.size(); ++i)
            if (!inks[size_t(i)].isEmpty())
                all |= inks[size_t(i)].translated(
                    shaped_layout::line_left(laid.layout.lineAt(i), box, align), 0);
        return all;
    }
};

namespace {

// What a text's layout depends on besides its text: the font, the
// resolution the device gives its sizes in points, and the direction.
struct layout_key {
    QString line;
    QFont font;
    int dpi_x = 0;
    int dpi_y = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    bool operator==(const layout_key& other) const {
        return line == other.line && dpi_x == other.dpi_x && dpi_y == other.dpi_y &&
               direction == other.direction && font == other.font;
    }
};

size_t qHash(const layout_key& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.line, key.font, key.dpi_x, key.dpi_y, int(key.direction));
}

}  // namespace

struct dw_shaped_layouts::held {
    QCache<layout_key, laid_text> layouts{most};
};

dw_shaped_layouts::dw_shaped_layouts() : held_(std::make_unique<held>()) {}

dw_shaped_layouts::~dw_shaped_layouts() = default;

qsizetype dw_shaped_layouts::count() const {
    return held_->layouts.count();
}

qsizetype dw_shaped_layouts::cost() const {
    return held_->layouts.totalCost();
}

std::vector<std::pair<qsizetype, qsizetype>> dw_text_shaped_runs(QStringView text) {
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    if (all_unshaped_at_a_glance(text))
        return runs;
    // Each letter whole, so that one of two UTF-16 units is read by its
    // script, not as two halves of none.
    enum class kind { undecided, unshaped, shaped };
    kind current = kind::undecided;
    qsizetype run_start = 0;
    for (qsizetype at = 0, next = 0; at < text.size(); at = next) {
        char32_t letter_code = text[at].unicode();
        next = at + 1;
        if (text[at].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate())
            letter_code = QChar::surrogateToUcs4(text[at], text[next++]);
        const QChar::Script script = QChar::script(letter_code);
        if (of_no_script(script))
            continue;
        const kind letter = set_unshaped(script) ? kind::unshaped : kind::shaped;
        if (letter == current)
            continue;
        // The signs before the first letter go with it; a run ends where a
        // letter of the other kind begins.
        if (current == kind::shaped)
            runs.emplace_back(run_start, at - run_start);
        if (letter == kind::shaped)
            run_start = current == kind::undecided ? 0 : at;
        current = letter;
    }
    if (current == kind::shaped)
        runs.emplace_back(run_start, text.size() - run_start);
    return runs;
}

void dw_draw_text(QPainter& p, const QRectF& box, int align, const QString& text) {
    dw_draw_text(p, box, box, align, text);
}

void dw_draw_text(QPainter& p, const QRectF& box, const QRectF& room, int align,
                  const QString& text, dw_shaped_layouts* layouts) {
    if (text.isEmpty())
        return;
    QRectF shown = room;
    if (p.hasClipping())
        shown &= p.clipBoundingRect();
    if (shown.isEmpty())
        return;
    // drawText's own clip is undone by QPainter::restore(): this one by a
    // painter_scope (see there), made only for a text whose ink can pass its
    // box.
    std::optional<painter_scope> scope;
    const auto clip_to_box = [&] {
        scope.emplace(p);
        p.setClipRect(room, Qt::IntersectClip);
    };
    const auto shaped = dw_text_shaped_runs(text);
    if (!shaped.empty()) {
        // The text is laid out once, whole, as the painter lays it (its
        // direction, bidirectional runs in their order, tabs and line ends
        // set as blanks on one line), each run shaped as its script needs,
        // and only the clip cuts it. A layout drawn before is drawn again.
        const QPaintDevice* device = p.device();
        layout_key key{one_line(text), p.font(), device ? device->logicalDpiX() : 0,
                       device ? device->logicalDpiY() : 0, p.layoutDirection()};
        std::optional<dw_shaped_layouts::laid_text> unkept;
        const dw_shaped_layouts::laid_text* found =
            layouts ? layouts->held_->layouts.object(key) : nullptr;
        if (!found) {
            const qsizetype cost = key.line.size() + dw_shaped_layouts::per_text;
            if (layouts && cost <= dw_shaped_layouts::most) {
                auto made = std::make_unique<dw_shaped_layouts::laid_text>(
                    key.line, key.font, device, key.direction, shaped);
                found = made.get();
                layouts->held_->layouts.insert(key, made.release(), cost);
            } else {
                found = &unkept.emplace(key.line, key.font, device, key.direction, shaped);
            }
        }
        const shaped_layout& laid = found->laid;
        // Placed as drawText places a text in the painter's direction.
        const int placed = visual_alignment(key.direction, align);
        double top = 0;
        if (placed & Qt::AlignBottom)
            top = box.height() - laid.height;
        else if (placed & Qt::AlignVCenter)
            top = (box.height() - laid.height) / 2;
        const QPointF origin(box.left(), box.top() + top);
        const QRectF ink = found->ink(box, placed).translated(origin);
        if (!ink.intersects(shown))
            return;
        if (!room.contains(ink))
            clip_to_box();
        if (laid.layout.lineCount() == 1) {
            laid.layout.draw(
                &p,
                origin + QPointF(shaped_layout::line_left(laid.layout.lineAt(0), box, placed), 0));
        } else {
            for (int i = 0; i < laid.layout.lineCount(); ++i) {
                const QTextLine line = laid.layout.lineAt(i);
                line.draw(&p, origin + QPointF(shaped_layout::line_left(line, box, placed), 0));
            }
        }
        return;
    }
    // A text set letter by letter throughout is the painter's to lay out.
    const int flags = align | Qt::TextSingleLine | Qt::TextDontClip;
    const QRectF laid = p.boundingRect(box, flags, text);
    // A glyph may reach past its advance (the stroke of an italic letter, a
    // mark set over the letter before it), by at most the font's widest
    // bearing.
    const QFontMetricsF metrics(p.font(), p.device());
    const double widest = std::max({0.0, -metrics.minLeftBearing(), -metrics.minRightBearing()});
    if (!laid.adjusted(-widest, 0, widest, 0).intersects(shown))
        return;
    const QString line = one_line(text);
    if (!laid.intersects(shown)) {
        // Only ink past the advances could show: the text's own glyphs tell.
        const QRectF ink =
            metrics.boundingRect(line).translated(laid.left(), laid.top() + metrics.ascent());
        if (!ink.intersects(shown))
            return;
    }
    // How far the text's own ends reach past its advances: its first
    // letter's left bearing and its last letter's right bearing, or, laid
    // right to left, each end's either way.
    const QChar first = line.front();
    const QChar last = line.back();
    double left_reach = -metrics.leftBearing(first);
    double right_reach = -metrics.rightBearing(last);
    if (p.layoutDirection() == Qt::RightToLeft) {
        left_reach = std::max(left_reach, -metrics.leftBearing(last));
        right_reach = std::max(right_reach, -metrics.rightBearing(first));
    }
    QRectF reached = laid.adjusted(-std::max(0.0, left_reach), 0, std::max(0.0, right_reach), 0);
    if (reached.top() < room.top() || reached.bottom() > room.bottom()) {
        // A line is often taller than its cell, its letters' ink seldom: how
        // high and how low the letters reach from the baseline.
        const double baseline = laid.top() + metrics.ascent();
        QRectF letters;
        if (all_unshaped_at_a_glance(line)) {
            for (const QChar c : line)
                if (c != u' ')
                    letters |= metrics.boundingRect(c);
        } else {
            letters = metrics.boundingRect(line);
        }
        reached.setTop(baseline + letters.top());
        reached.setBottom(baseline + letters.bottom());
    }
    if (!room.contains(reached))
        clip_to_box();
    p.drawText(box, flags, text);
}

QFont dw_font_of_its_own(const QFont& font) {
    // A change parts a copy from the others; the second puts the kerning
    // back, which leaves the copy equal to the font.
    QFont own(font);
    own.setKerning(!font.kerning());
    own.setKerning(font.kerning());
    own.setResolveMask(font.resolveMask());
    return own;
}

dw_text_measure::dw_text_measure(const QFont& font)
    : font_(dw_font_of_its_own(font)), metrics_(font_) {}

double dw_widest_text_width(const QFont& font, int64_t count,
                            const std::function<QString(int64_t)>& text_at) {
    // Slices small enough that a Cancel stops every thread within
    // milliseconds, taken in turn so that no thread waits on another's
    // longer names.
    constexpr int64_t slice = 256;
    const int64_t slices = (std::max<int64_t>(count, 0) + slice - 1) / slice;
    const int64_t others = std::clamp<int64_t>(std::min(QThread::idealThreadCount(), 8) - 1, 0,
                                               std::max<int64_t>(slices - 1, 0));
    std::atomic<int64_t> next{0};
    std::atomic<bool> stop{false};
    std::vector<double> widths(size_t(others) + 1, 0);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(others));
    const auto measure_slices = [&](dw_text_measure& measure, bool asks) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            if (asks)
                dw_check_interrupt();
            const int64_t first = next.fetch_add(1, std::memory_order_relaxed) * slice;
            if (first >= count)
                return;
            for (int64_t i = first, end = std::min(count, first + slice); i < end; ++i)
                measure.add(text_at(i));
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(size_t(others));
        for (size_t t = 0; t < size_t(others); ++t) {
            try {
                threads.emplace_back([&, t] {
                    try {
                        dw_text_measure measure(font);
                        measure_slices(measure, false);
                        widths[t + 1] = measure.width();
                    } catch (...) {
                        failures[t] = std::current_exception();
                        stop = true;
                    }
                });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones made share the work
            }
        }
        try {
            dw_text_measure measure(font);
            measure_slices(measure, true);
            widths[0] = measure.width();
        } catch (...) {
            // The other threads stop at their next slice and are joined
            // before the Cancel goes on.
            stop = true;
            throw;
        }
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return *std::max_element(widths.begin(), widths.end());
}

void dw_text_measure::add(const QString& text) {
    const auto shaped = dw_text_shaped_runs(text);
    if (shaped.empty()) {
        widest_ = std::max(widest_, metrics_.horizontalAdvance(text));
        return;
    }
    // A line's advance, by which the cell places it, is the advances of its
    // runs, each shaped in its font apart from the others (a layout's items
    // end where the font changes): each part is measured alone, without the
    // cost of a layout.
    if (!shaped_metrics_) {
        shaped_metrics_.emplace(shaped_layout::shaped(font_));
        unshaped_metrics_.emplace(shaped_layout::unshaped(font_));
    }
    const QString line = one_line(text);
    double width = 0;
    qsizetype at = 0;
    const auto add_part = [&](const QFontMetricsF& metrics, qsizetype from, qsizetype to) {
        if (to > from)
            width += metrics.horizontalAdvance(line.sliced(from, to - from));
    };
    for (const auto& [start, length] : shaped) {
        add_part(*unshaped_metrics_, at, start);
        add_part(*shaped_metrics_, start, start + length);
        at = start + length;
    }
    add_part(*unshaped_metrics_, at, line.size());
    widest_ = std::max(widest_, width);
}

double dw_text_measure::width() const {
    return widest_ + 2 * text_inset;
}

double dw_painter::text_width(const dw_object& obj, const QString& name, int32_t row,
                              const QStringList& texts) {
    dw_text_measure measure(font_of(obj, name, row));
    for (const QString& text : texts)
        measure.add(text);
    return measure.width();
}

}  // namespace tarnvik
