#include "dw_page_record.h"

#include <QDataStream>
#include <QGlyphRun>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QRegion>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <optional>
#include <variant>

#include "dw_painter.h"
#include "dw_pdf_marked_run.h"

namespace tarnvik {

namespace {

// A value whose move Qt does not declare noexcept, though it only hands over
// a pointer: held so, the command list moves its commands when it grows
// instead of copying them.
template <typename T>
struct movable {
    T value;
    movable(T v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    movable(const movable&) = default;
    movable(movable&& other) noexcept : value(std::move(other.value)) {}
    movable& operator=(const movable&) = default;
    movable& operator=(movable&& other) noexcept {
        value = std::move(other.value);
        return *this;
    }
};

// The painter's state, one command for each part a painter changed before a
// drawing call.
struct set_transform {
    QTransform transform;
};
struct set_clip_region {
    QRegion region;
    Qt::ClipOperation operation;
};
struct set_clip_path {
    movable<QPainterPath> path;
    Qt::ClipOperation operation;
};
struct set_clip_enabled {
    bool enabled;
};
struct set_pen {
    QPen pen;
};
struct set_brush {
    movable<QBrush> brush;
};
struct set_brush_origin {
    QPointF origin;
};
struct set_background {
    movable<QBrush> brush;
};
struct set_background_mode {
    Qt::BGMode mode;
};
struct set_hints {
    QPainter::RenderHints hints;
};
struct set_composition {
    QPainter::CompositionMode mode;
};
struct set_opacity {
    qreal opacity;
};

struct draw_rects {
    std::vector<QRectF> rects;
};
struct draw_lines {
    std::vector<QLineF> lines;
};
struct draw_ellipse {
    QRectF rect;
};
struct draw_path {
    movable<QPainterPath> path;
};
struct draw_points {
    std::vector<QPointF> points;
};
struct draw_polygon {
    std::vector<QPointF> points;
    QPaintEngine::PolygonDrawMode mode;
};
// A pixmap is kept as an image: pixmaps belong to the interface thread.
struct draw_image {
    QRectF target;
    QImage image;
    QRectF source;
    Qt::ImageConversionFlags flags;
};
struct draw_tiled {
    QRectF target;
    QImage image;
    QPointF offset;
};
// A run of text in one font at its baseline origin, as the painter's text
// layout placed it: its letters in logical order, laid left to right or
// right to left as a whole; shaped when its script needs it (see
// dw_text_shaped_runs) and its font shapes it.
struct draw_text {
    QPointF origin;
    QString text;
    int font;
    bool right_to_left;
    bool shaped;
};

// One command of a page, in the order the painter made them.
using command =
    std::variant<set_transform, set_clip_region, set_clip_path, set_clip_enabled, set_pen,
                 set_brush, set_brush_origin, set_background, set_background_mode, set_hints,
                 set_composition, set_opacity, draw_rects, draw_lines, draw_ellipse, draw_path,
                 draw_points, draw_polygon, draw_image, draw_tiled, draw_text>;

static_assert(std::is_nothrow_move_constructible_v<command>);

// The commands from this one on draw; those before it set the state.
constexpr size_t first_drawing = 12;
static_assert(std::is_same_v<std::variant_alternative_t<first_drawing, command>, draw_rects>);

// A path of its own: a path's data keeps caches it fills when read, so a
// record shares none with the thread that made it, and a play shares none
// with another play of the same record on another thread.
QPainterPath own(const QPainterPath& path) {
    QPainterPath copy;
    copy.addPath(path);
    copy.setFillRule(path.fillRule());
    return copy;
}

// A pen of its own: a pen works out its dash pattern the first time it is
// asked, into data its copies share, so two threads that play one record at
// once each draw with a pen built from the recorded one's values.
QPen own(const QPen& pen) {
    QPen copy(pen.brush(), pen.widthF(), pen.style(), pen.capStyle(), pen.joinStyle());
    if (pen.style() == Qt::CustomDashLine)
        copy.setDashPattern(pen.dashPattern());
    copy.setDashOffset(pen.dashOffset());
    copy.setMiterLimit(pen.miterLimit());
    copy.setCosmetic(pen.isCosmetic());
    return copy;
}

// The features of a PDF engine, so that a painter hands the record what it
// would hand the PDF writer and emulates nothing the writer would not.
constexpr QPaintEngine::PaintEngineFeatures recorded_features =
    QPaintEngine::AllFeatures &
    ~(QPaintEngine::PorterDuff | QPaintEngine::PerspectiveTransform |
      QPaintEngine::ObjectBoundingModeGradients | QPaintEngine::ConicalGradientFill);

// A brush or pen that paints with a pixmap gets an image in its place.
QBrush portable(const QBrush& brush) {
    if (brush.style() != Qt::TexturePattern)
        return brush;
    QBrush copy = brush;
    copy.setTextureImage(brush.textureImage());
    return copy;
}

QPen portable(const QPen& pen) {
    if (pen.brush().style() != Qt::TexturePattern)
        return pen;
    QPen copy = pen;
    copy.setBrush(portable(pen.brush()));
    return copy;
}

}  // namespace

struct dw_page_record::commands {
    std::vector<command> list;
    // Fonts as QDataStream writes them, so that a player builds fonts of its
    // own and shares nothing with the thread that recorded them.
    std::vector<QByteArray> fonts;
};

namespace {

// Whether the PDF writer names every glyph of `text`, shaped, by a letter:
// Arabic's joined letters are the presentation forms the font's character
// map names, Hebrew's points are their own glyphs.
bool named_in_its_forms(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Script script = c.script();
        return script == QChar::Script_Arabic || script == QChar::Script_Hebrew ||
               script == QChar::Script_Common || script == QChar::Script_Inherited ||
               script == QChar::Script_Latin;
    });
}

class recording_engine : public QPaintEngine {
public:
    explicit recording_engine(dw_page_record::commands& out)
        : QPaintEngine(recorded_features), out_(out) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // In the order a player must set them: the transform first, since a
    // clip is given in the coordinates it sets.
    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        auto& list = out_.list;
        if (flags & DirtyTransform) {
            transform_ = state.transform();
            list.emplace_back(set_transform{transform_});
        }
        if (flags & DirtyClipRegion) {
            const QRegion& region = state.clipRegion();
            clip(set_clip_region{region, state.clipOperation()}, state.clipOperation(),
                 region.rectCount() == 1 ? std::optional<QRectF>(*region.begin()) : std::nullopt);
        }
        if (flags & DirtyClipPath) {
            const QPainterPath& path = state.clipPath();
            clip(set_clip_path{own(path), state.clipOperation()}, state.clipOperation(),
                 rectangle(path));
        }
        if (flags & DirtyClipEnabled) {
            if (!state.isClipEnabled())
                clip_known_ = false;
            list.emplace_back(set_clip_enabled{state.isClipEnabled()});
        }
        if (flags & DirtyPen)
            list.emplace_back(set_pen{portable(state.pen())});
        if (flags & DirtyBrush)
            list.emplace_back(set_brush{portable(state.brush())});
        if (flags & DirtyBrushOrigin)
            list.emplace_back(set_brush_origin{state.brushOrigin()});
        if (flags & DirtyBackground)
            list.emplace_back(set_background{portable(state.backgroundBrush())});
        if (flags & DirtyBackgroundMode)
            list.emplace_back(set_background_mode{state.backgroundMode()});
        if (flags & DirtyHints)
            list.emplace_back(set_hints{state.renderHints()});
        if (flags & DirtyCompositionMode)
            list.emplace_back(set_composition{state.compositionMode()});
        if (flags & DirtyOpacity)
            list.emplace_back(set_opacity{state.opacity()});
        // Text carries its own font; a font change alone draws nothing.
    }

    void drawRects(const QRectF* rects, int count) override {
        out_.list.emplace_back(draw_rects{{rects, rects + count}});
    }
    void drawLines(const QLineF* lines, int count) override {
        out_.list.emplace_back(draw_lines{{lines, lines + count}});
    }
    void drawEllipse(const QRectF& rect) override { out_.list.emplace_back(draw_ellipse{rect}); }
    void drawPath(const QPainterPath& path) override {
        out_.list.emplace_back(draw_path{own(path)});
    }
    void drawPoints(const QPointF* points, int count) override {
        out_.list.emplace_back(draw_points{{points, points + count}});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        out_.list.emplace_back(draw_polygon{{points, points + count}, mode});
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        out_.list.emplace_back(draw_image{target, pixmap.toImage(), source, Qt::AutoColor});
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        out_.list.emplace_back(draw_image{target, image, source, flags});
    }
    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap,
                         const QPointF& offset) override {
        out_.list.emplace_back(draw_tiled{target, pixmap.toImage(), offset});
    }
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        const QFont& font = item.font();
        const QString text = item.text();
        const bool shaped = !(font.styleStrategy() & QFont::PreferNoShaping) &&
                            !dw_text_shaped_runs(text).empty() && !named_in_its_forms(text);
        out_.list.emplace_back(draw_text{origin, text, font_index(font),
                                         item.renderFlags().testFlag(QTextItem::RightToLeft),
                                         shaped});
    }

private:
    // A clip costs a PDF a path for each clip it intersects, and each clip set
    // writes them all again: a clip a later one replaces before anything is
    // drawn is left out (QPainter::restore replays every clip made since the
    // page began, and the band's clip is set again after it), and a rectangle
    // that cuts a rectangular clip is recorded as the one rectangle both
    // leave, as a clip of its own.
    void clip(command set, Qt::ClipOperation operation, std::optional<QRectF> rect) {
        auto& list = out_.list;
        if (operation == Qt::ReplaceClip || operation == Qt::NoClip)
            drop_unused_clips();
        std::optional<QRectF> on_device;
        if (rect && transform_.type() <= QTransform::TxScale)
            on_device = transform_.mapRect(*rect);
        switch (operation) {
            case Qt::NoClip:
                clip_known_ = false;
                break;
            case Qt::ReplaceClip:
                clip_known_ = on_device.has_value();
                clip_ = on_device.value_or(QRectF());
                break;
            case Qt::IntersectClip:
                if (clip_known_ && on_device) {
                    clip_ &= *on_device;
                    QPainterPath both;
                    both.addRect(transform_.inverted().mapRect(clip_));
                    list.emplace_back(set_clip_path{both, Qt::ReplaceClip});
                    return;
                }
                clip_known_ = false;
                break;
        }
        list.emplace_back(std::move(set));
    }

    // Drops the clips set since the last drawing.
    void drop_unused_clips() {
        auto& list = out_.list;
        auto first = list.end();
        while (first != list.begin() && !drawn(*(first - 1)))
            --first;
        list.erase(std::remove_if(first, list.end(),
                                  [](const command& c) {
                                      return std::holds_alternative<set_clip_path>(c) ||
                                             std::holds_alternative<set_clip_region>(c);
                                  }),
                   list.end());
    }

    static bool drawn(const command& c) { return c.index() >= first_drawing; }

    // The rectangle `path` is, if it is one.
    static std::optional<QRectF> rectangle(const QPainterPath& path) {
        if (path.elementCount() != 5)
            return std::nullopt;
        QPainterPath rect;
        rect.addRect(path.boundingRect());
        rect.setFillRule(path.fillRule());
        if (rect != path)
            return std::nullopt;
        return path.boundingRect();
    }

    int font_index(const QFont& font) {
        if (last_font_ >= 0 && seen_fonts_[size_t(last_font_)] == font)
            return last_font_;
        for (size_t i = 0; i < seen_fonts_.size(); ++i)
            if (seen_fonts_[i] == font)
                return last_font_ = int(i);
        seen_fonts_.push_back(font);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << font;
        out_.fonts.push_back(bytes);
        return last_font_ = int(seen_fonts_.size() - 1);
    }

    dw_page_record::commands& out_;
    QTransform transform_;
    // The clip in device pixels while it is known to be one rectangle.
    bool clip_known_ = false;
    QRectF clip_;
    // The recording thread's own fonts, to find a font's index quickly.
    std::vector<QFont> seen_fonts_;
    int last_font_ = -1;
};

void play_command(QPainter& painter, const set_transform& c) {
    painter.setTransform(c.transform);
}
void play_command(QPainter& painter, const set_clip_region& c) {
    painter.setClipRegion(c.region, c.operation);
}
void play_command(QPainter& painter, const set_clip_path& c) {
    painter.setClipPath(own(c.path.value), c.operation);
}
void play_command(QPainter& painter, const set_clip_enabled& c) {
    painter.setClipping(c.enabled);
}
void play_command(QPainter& painter, const set_pen& c) {
    painter.setPen(own(c.pen));
}
void play_command(QPainter& painter, const set_brush& c) {
    painter.setBrush(c.brush.value);
}
void play_command(QPainter& painter, const set_brush_origin& c) {
    painter.setBrushOrigin(c.origin);
}
void play_command(QPainter& painter, const set_background& c) {
    painter.setBackground(c.brush.value);
}
void play_command(QPainter& painter, const set_background_mode& c) {
    painter.setBackgroundMode(c.mode);
}
void play_command(QPainter& painter, const set_hints& c) {
    if (const QPainter::RenderHints off = painter.renderHints() & ~c.hints)
        painter.setRenderHints(off, false);
    painter.setRenderHints(c.hints, true);
}
void play_command(QPainter& painter, const set_composition& c) {
    painter.setCompositionMode(c.mode);
}
void play_command(QPainter& painter, const set_opacity& c) {
    painter.setOpacity(c.opacity);
}
void play_command(QPainter& painter, const draw_rects& c) {
    painter.drawRects(c.rects.data(), int(c.rects.size()));
}
void play_command(QPainter& painter, const draw_lines& c) {
    painter.drawLines(c.lines.data(), int(c.lines.size()));
}
void play_command(QPainter& painter, const draw_ellipse& c) {
    painter.drawEllipse(c.rect);
}
void play_command(QPainter& painter, const draw_path& c) {
    painter.drawPath(own(c.path.value));
}
void play_command(QPainter& painter, const draw_points& c) {
    painter.drawPoints(c.points.data(), int(c.points.size()));
}
void play_command(QPainter& painter, const draw_image& c) {
    painter.drawImage(c.target, c.image, c.source, c.flags);
}
// A tiled pixmap is a fill with the image as its texture, the tiles starting
// `offset` into the image.
void play_command(QPainter& painter, const draw_tiled& c) {
    QBrush tiles(c.image);
    tiles.setTransform(
        QTransform::fromTranslate(c.target.x() - c.offset.x(), c.target.y() - c.offset.y()));
    painter.fillRect(c.target, tiles);
}

// Whether `c` is an explicit embedding, override or isolate, or the end of
// one: a control that changes how the letters after it are ordered.
bool orders_letters(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// A run is played in the order it was laid, whatever its letters are: a run
// of Latin letters laid right to left under an override ("txt.exe" that
// reads "exe.txt") is laid right to left again, not by its letters' own
// direction. So the run's letters, unless they lay so on their own (see
// lays_as_laid), are set inside an override of the run's direction, without
// the controls it may hold (the override's start or end that fell into it),
// which would end or turn that override; they draw nothing and have no
// advance.
QString as_laid(const draw_text& run) {
    QString text;
    text.reserve(run.text.size() + 2);
    text += run.right_to_left ? QChar(0x202E) : QChar(0x202D);  // RLO or LRO
    for (const QChar c : run.text)
        if (!orders_letters(c))
            text += c;
    text += QChar(0x202C);  // PDF
    return text;
}

// Whether the bidirectional algorithm lays `run`'s letters, set alone in the
// run's direction, in the order they were laid, so that the run needs no
// override: no letter goes the other way, and nothing ends a paragraph or
// orders the letters after it. Spaces, punctuation and marks then take the
// run's direction, and so do European digits in a left-to-right run; digits
// in a right-to-left run, and Arabic digits in any, stand left to right of
// their own. An override costs the PDF two more text items, each a saved
// state, a transformation and a colour: most runs (a name, a number) do
// without.
bool lays_as_laid(const draw_text& run) {
    const QString& text = run.text;
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t code = text[at].unicode();
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[at], text[at + 1]);
            ++at;
        }
        switch (QChar::direction(code)) {
            case QChar::DirL:
            case QChar::DirEN:
                if (run.right_to_left)
                    return false;
                break;
            case QChar::DirR:
            case QChar::DirAL:
                if (!run.right_to_left)
                    return false;
                break;
            case QChar::DirES:
            case QChar::DirET:
            case QChar::DirCS:
            case QChar::DirS:
            case QChar::DirWS:
            case QChar::DirON:
            case QChar::DirNSM:
            case QChar::DirBN:
                break;
            default:  // Arabic digits, a paragraph's end, a control
                return false;
        }
    }
    return true;
}

// A PDF writer names each glyph of a text by the font's character map, which
// names no glyph that shaping makes (a Thai tone mark set lower, a
// Devanagari conjunct, a letter of Syriac joined) and names the others in
// the order they are drawn (a Burmese vowel before the consonant it
// follows): a reader of the file would find other letters, or none. So on a
// PDF a shaped run's glyphs are drawn as their outlines, the picture the
// screen shows, and the run's own letters are set over them with no ink,
// each the glyph its font's character map names, in their order across the
// drawn run's width: a reader finds them where they are drawn, in their
// order.
void play_shaped(QPainter& painter, const draw_text& run, const QString& laid_letters) {
    QTextLayout laid(laid_letters, painter.font(), painter.device());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    laid.setTextOption(option);
    laid.beginLayout();
    QTextLine line = laid.createLine();
    laid.endLayout();
    if (!line.isValid())
        return;
    // The layout's baseline stands its ascent below its top; drawText's at
    // the origin.
    const QPointF at_origin(run.origin.x(), run.origin.y() - line.ascent());
    QPainterPath outlines;
    outlines.setFillRule(Qt::WindingFill);
    std::vector<QRawFont> fonts;
    for (const QGlyphRun& glyphs : line.glyphRuns()) {
        const QRawFont font = glyphs.rawFont();
        fonts.push_back(font);
        const QList<quint32> ids = glyphs.glyphIndexes();
        const QList<QPointF> at = glyphs.positions();
        for (qsizetype g = 0; g < ids.size() && g < at.size(); ++g)
            outlines.addPath(font.pathForGlyph(ids[g]).translated(at[g] + at_origin));
    }
    painter.fillPath(outlines, painter.pen().brush());

    // The letters, each in the first font of the run that has it.
    struct letter {
        const QRawFont* font;
        quint32 glyph;
        double advance;
    };
    std::vector<letter> letters;
    double set_width = 0;
    const QString& text = run.text;
    for (qsizetype at = 0, next = 0; at < text.size(); at = next) {
        char32_t code = text[at].unicode();
        next = at + 1;
        if (text[at].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate())
            code = QChar::surrogateToUcs4(text[at], text[next++]);
        if (code < 0x10000 && orders_letters(QChar(char16_t(code))))
            continue;
        const auto font = std::find_if(fonts.begin(), fonts.end(), [code](const QRawFont& f) {
            return f.supportsCharacter(uint(code));
        });
        if (font == fonts.end())
            continue;
        const QList<quint32> glyph = font->glyphIndexesForString(text.mid(at, next - at));
        if (glyph.isEmpty())
            continue;
        const QList<QPointF> advance = font->advancesForGlyphIndexes(glyph);
        const double width = advance.isEmpty() ? 0 : std::max(0.0, advance.front().x());
        letters.push_back({&*font, glyph.front(), width});
        set_width += width;
    }
    const double drawn = line.horizontalAdvance();
    const double spread = set_width > 0 ? drawn / set_width : 1;
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::transparent));
    double before = 0;
    for (size_t first = 0; first < letters.size();) {
        size_t end = first;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (; end < letters.size() && letters[end].font == letters[first].font; ++end) {
            const letter& l = letters[end];
            const double x =
                run.right_to_left ? drawn - (before + l.advance) * spread : before * spread;
            glyphs.append(l.glyph);
            positions.append(QPointF(run.origin.x() + x, run.origin.y()));
            before += l.advance;
        }
        QGlyphRun glyph_run;
        glyph_run.setRawFont(*letters[first].font);
        glyph_run.setGlyphIndexes(glyphs);
        glyph_run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), glyph_run);
        first = end;
    }
    painter.setPen(pen);
}

void play_command(QPainter& painter, const draw_polygon& polygon) {
    const QPointF* points = polygon.points.data();
    const int count = int(polygon.points.size());
    switch (polygon.mode) {
        case QPaintEngine::OddEvenMode:
            painter.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        case QPaintEngine::WindingMode:
            painter.drawPolygon(points, count, Qt::WindingFill);
            break;
        case QPaintEngine::ConvexMode:
            painter.drawConvexPolygon(points, count);
            break;
        case QPaintEngine::PolylineMode:
            painter.drawPolyline(points, count);
            break;
    }
}

}  // namespace

dw_page_record::dw_page_record(QSize size, int dpi_x, int dpi_y)
    : size_(size),
      dpi_x_(std::max(1, dpi_x)),
      dpi_y_(std::max(1, dpi_y)),
      commands_(std::make_unique<commands>()),
      engine_(std::make_unique<recording_engine>(*commands_)) {}

dw_page_record::~dw_page_record() = default;

QPaintEngine* dw_page_record::paintEngine() const {
    return engine_.get();
}

int dw_page_record::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return qRound(size_.width() * 25.4 / dpi_x_);
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / dpi_y_);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpi_x_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpi_y_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
    }
}

bool dw_page_record::empty() const {
    return commands_->list.empty();
}

namespace {

// Whether a reader of a PDF takes `c` as a letter written right to left,
// laid on the page in the order it is drawn: the right-to-left scripts of
// Hebrew, Arabic, Syriac and Thaana, whose text PDF writers have always set
// so. Scripts added since (N'Ko, Adlam) readers take in the order given.
bool read_as_laid_right_to_left(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0590 && u < 0x07C0) || (u >= 0xFB1D && u < 0xFE00) ||
           (u >= 0xFE70 && u < 0xFF00);
}

// `text` in the order a reader of a PDF takes as the run's: a reader turns
// each stretch of letters it takes as laid right to left (see above), with
// what stands between them, as the page lays them, so those stretches are
// given in that order.
QString as_read(const QString& text) {
    QString read = text;
    for (qsizetype at = 0; at < read.size();) {
        if (!read_as_laid_right_to_left(read[at])) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        for (qsizetype next = end; next < read.size(); ++next) {
            if (read[next].direction() == QChar::DirL)
                break;
            if (read_as_laid_right_to_left(read[next]))
                end = next + 1;
        }
        std::reverse(read.begin() + at, read.begin() + end);
        at = end;
    }
    return read;
}

}  // namespace

std::vector<QString> dw_page_record::marked_texts() const {
    std::vector<QString> texts;
    for (const command& c : commands_->list)
        if (const auto* text = std::get_if<draw_text>(&c); text != nullptr && text->shaped)
            texts.push_back(text->right_to_left ? as_read(text->text) : text->text);
    return texts;
}

void dw_page_record::play(QPainter& painter, shaped_on_pdf shaped) const {
    std::vector<QFont> fonts;
    fonts.reserve(commands_->fonts.size());
    for (const QByteArray& bytes : commands_->fonts) {
        QFont font;
        QDataStream stream(bytes);
        stream >> font;
        // Underline, overline and strike-out were recorded as lines of their
        // own; the text is played without them.
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
        fonts.push_back(font);
    }
    int font = -1;
    Qt::LayoutDirection direction = painter.layoutDirection();
    const QPaintEngine* engine = painter.paintEngine();
    const bool pdf = engine != nullptr && engine->type() == QPaintEngine::Pdf;
    for (const command& c : commands_->list) {
        if (const auto* text = std::get_if<draw_text>(&c)) {
            if (text->font != font) {
                font = text->font;
                painter.setFont(fonts[size_t(font)]);
            }
            const Qt::LayoutDirection wanted =
                text->right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
            if (wanted != direction)
                painter.setLayoutDirection(direction = wanted);
            const QString letters = lays_as_laid(*text) ? text->text : as_laid(*text);
            if (pdf && text->shaped && shaped == shaped_on_pdf::marked) {
                dw_pdf_mark_run(painter, dw_pdf_marked_run::begin);
                painter.drawText(text->origin, letters);
                dw_pdf_mark_run(painter, dw_pdf_marked_run::end);
            } else if (pdf && text->shaped) {
                play_shaped(painter, *text, letters);
            } else {
                painter.drawText(text->origin, letters);
            }
        } else {
            std::visit(
                [&painter](const auto& op) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(op)>, draw_text>)
                        play_command(painter, op);
                },
                c);
        }
    }
}

}  // namespace tarnvik
