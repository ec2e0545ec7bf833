#include "dw_control.h"

#include "dw_accessible.h"
#include "dw_color.h"
#include "dw_control_layout.h"
#include "dw_number.h"
#include "runtime/units.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tarnvik {

namespace {

enum class band_kind { header, detail, foreground, background, other };

band_kind band_of(const QString& band) {
    if (band.compare(u"detail", Qt::CaseInsensitive) == 0)
        return band_kind::detail;
    if (band.startsWith(u"header", Qt::CaseInsensitive))
        return band_kind::header;
    if (band.compare(u"foreground", Qt::CaseInsensitive) == 0)
        return band_kind::foreground;
    if (band.compare(u"background", Qt::CaseInsensitive) == 0)
        return band_kind::background;
    return band_kind::other;
}

bool is_yes(const QString& v) {
    return v.compare(u"yes", Qt::CaseInsensitive) == 0;
}

bool has_expression(const QString* raw) {
    return raw && raw->contains(u'\t');
}

// Windows key-state flags of a mouse message.
uint32_t key_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    uint32_t f = 0;
    if (buttons & Qt::LeftButton)
        f |= 0x1;
    if (buttons & Qt::RightButton)
        f |= 0x2;
    if (mods & Qt::ShiftModifier)
        f |= 0x4;
    if (mods & Qt::ControlModifier)
        f |= 0x8;
    if (buttons & Qt::MiddleButton)
        f |= 0x10;
    return f;
}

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

void draw_border(QPainter& p, int border, const QRectF& r, const QPalette& pal) {
    const QRect ri = r.toAlignedRect().adjusted(0, 0, -1, -1);
    switch (border) {
        case 1:  // shadow box
            p.setPen(pal.color(QPalette::Text));
            p.drawRect(ri);
            p.drawLine(ri.left() + 2, ri.bottom() + 1, ri.right() + 1, ri.bottom() + 1);
            p.drawLine(ri.right() + 1, ri.top() + 2, ri.right() + 1, ri.bottom() + 1);
            break;
        case 2:  // box
        case 3:  // resize
            p.setPen(pal.color(QPalette::Text));
            p.drawRect(ri);
            break;
        case 4:  // underline
            p.setPen(pal.color(QPalette::Text));
            p.drawLine(ri.bottomLeft(), ri.bottomRight());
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

}  // namespace

// ---- construction ----

dw_control::dw_control(QWidget* parent) : QAbstractScrollArea(parent), store_(new dw_store(this)) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Opaque painting lets Qt move what is shown when scrolling and repaint
    // only the part that comes into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    store_->set_view_provider(this);
    store_->set_accept_text([this] { return accept_edit(); });

    const auto repaint = [this] {
        update_scrollbars();
        viewport()->update();
    };
    const auto rows_changed = [this, repaint] {
        close_editor();
        // A list with rows always has a current row, as after a retrieve.
        if (store_->GetRow() == 0 && store_->RowCount() > 0)
            store_->SetRow(1);
        repaint();
    };
    connect(store_, &dw_store::definition_reset, this, &dw_control::on_definition_reset);
    connect(store_, &dw_store::objects_changed, this, repaint);
    connect(store_, &dw_store::properties_changed, this, [this, repaint](const QStringList& names) {
        if (names.contains(QStringLiteral("datawindow")))
            apply_zoom();
        repaint();
        place_editor();
    });
    connect(store_, &dw_store::rows_reset, this, rows_changed);
    connect(store_, &dw_store::rows_inserted, this, rows_changed);
    connect(store_, &dw_store::rows_removed, this, rows_changed);
    connect(store_, &dw_store::item_changed, this, [this] { viewport()->update(); });
    connect(store_, &dw_store::current_changed, this, &dw_control::on_current_changed);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!setting_hpos_)
            hpos_units_ = units_x(value);
    });
    dw_accessible_attach(*this);
}

dw_control::~dw_control() {
    // The store and the edit field go after this part of the object: they
    // must not call back into it.
    disconnect(store_, nullptr, this, nullptr);
    store_->set_view_provider(nullptr);
    store_->set_accept_text({});
    for (QWidget* w : {static_cast<QWidget*>(line_edit_), static_cast<QWidget*>(combo_)})
        if (w) {
            w->removeEventFilter(this);
            w->disconnect(this);
            delete w;
        }
}

// ---- units ----

double dw_control::px_x(double units) const {
    return dw_drawable(convert_units(units, unit_conversion::x_units_to_pixels, dpi_) * zoom_ /
                       100.0);
}

double dw_control::px_y(double units) const {
    return dw_drawable(convert_units(units, unit_conversion::y_units_to_pixels, dpi_) * zoom_ /
                       100.0);
}

int dw_control::units_x(double px) const {
    return int(
        std::lround(convert_units(px, unit_conversion::x_pixels_to_units, dpi_) * 100.0 / zoom_));
}

int dw_control::units_y(double px) const {
    return int(
        std::lround(convert_units(px, unit_conversion::y_pixels_to_units, dpi_) * 100.0 / zoom_));
}

// Band heights are whole pixels, so that scrolling moves rows by whole pixels.
double dw_control::header_px() const {
    const dw_band* b = store_->definition().band(u"header");
    return b ? std::round(px_y(b->properties.value(u"height").toDouble())) : 0;
}

double dw_control::row_px() const {
    const dw_band* b = store_->definition().band(u"detail");
    return b ? std::round(px_y(b->properties.value(u"height").toDouble())) : 0;
}

int32_t dw_control::visible_rows() const {
    const double rh = row_px();
    if (rh <= 0)
        return 0;
    return std::max(1, int(std::floor((viewport()->height() - header_px()) / rh)));
}

int32_t dw_control::first_visible_row() const {
    return store_->RowCount() > 0 ? verticalScrollBar()->value() + 1 : 0;
}

int32_t dw_control::last_visible_row() const {
    const int32_t first = first_visible_row();
    if (first == 0)
        return 0;
    const double rh = row_px();
    const int32_t shown =
        rh > 0 ? int32_t(std::ceil((viewport()->height() - header_px()) / rh)) : 0;
    return std::clamp(first + shown - 1, first - 1, store_->RowCount());
}

// ---- layout and properties ----

dw_control::layout dw_control::build_layout() const {
    layout l;
    const dw_definition& def = store_->definition();
    l.grid = def.datawindow.value(u"processing") == u"1";
    for (const dw_object& o : def.objects) {
        item it{&o, o.name(), o.kind, o.kind == u"column" ? def.column_of_object(o) : -1};
        switch (band_of(o.band())) {
            case band_kind::header:
                l.header.push_back(std::move(it));
                break;
            case band_kind::detail:
                l.detail.push_back(std::move(it));
                break;
            case band_kind::foreground:
                l.foreground.push_back(std::move(it));
                break;
            case band_kind::background:
                l.background.push_back(std::move(it));
                break;
            case band_kind::other:
                break;
        }
    }
    return l;
}

namespace {

// A property of an object for a row: the constant as it stands, or the
// expression evaluated by the store.
QString prop(dw_store& store, const dw_object& obj, const QString& name, QStringView property,
             int32_t row) {
    const QString* raw = obj.properties.find(property);
    if (!raw)
        return {};
    if (!has_expression(raw))
        return *raw;
    return store.property_value(name, property.toString(), row);
}

double number(dw_store& store, const dw_object& obj, const QString& name, QStringView property,
              int32_t row) {
    return prop(store, obj, name, property, row).toDouble();
}

}  // namespace

// Where an object of a band whose top is `top` (viewport pixels) stands for
// `row`, scrolled sideways.
QRectF dw_control::object_rect(const dw_object& o, const QString& name, int32_t row,
                               double top) const {
    dw_store& s = *store_;
    return QRectF(px_x(number(s, o, name, u"x", row)) - horizontalScrollBar()->value(),
                  top + px_y(number(s, o, name, u"y", row)),
                  px_x(number(s, o, name, u"width", row)),
                  px_y(number(s, o, name, u"height", row)));
}

bool dw_control::shown(const item& it, int32_t row) const {
    return prop(*store_, *it.obj, it.name, u"visible", row) != u"0";
}

QString dw_control::cell_text(const item& it, int32_t row) {
    if (it.kind == u"column") {
        const QString dddw = it.obj->properties.value(u"dddw.name");
        if (!dddw.isEmpty()) {
            // The drop-down shows the display value of the child row whose
            // data value the cell holds.
            dw_store* child = nullptr;
            if (store_->GetChild(it.name, child) == 1 && child) {
                const QString data = dw_value_text(store_->GetItem(row, it.column + 1));
                const QString data_column = it.obj->properties.value(u"dddw.datacolumn");
                const QString display_column = it.obj->properties.value(u"dddw.displaycolumn");
                for (int32_t r = 1; r <= child->RowCount(); ++r)
                    if (dw_value_text(child->GetItem(r, data_column)) == data)
                        return child->GetItemString(r, display_column);
                return data;
            }
        }
    }
    return store_->display_text(it.name, row);
}

void dw_control::paint_item(QPainter& p, const item& it, int32_t row, const QRectF& r) {
    dw_store& s = *store_;
    const dw_object& o = *it.obj;
    const QPalette pal = palette();
    if (it.kind == u"rectangle" || it.kind == u"roundrectangle" || it.kind == u"ellipse") {
        const auto brush = dw_color(prop(s, o, it.name, u"brush.color", row), pal);
        const auto pen = dw_color(prop(s, o, it.name, u"pen.color", row), pal);
        const QString hatch = prop(s, o, it.name, u"brush.hatch", row);
        const int pen_style = prop(s, o, it.name, u"pen.style", row).toInt();
        const double pen_width = std::max(1.0, px_y(number(s, o, it.name, u"pen.width", row)));
        p.save();
        if (brush && hatch != u"7")
            p.fillRect(r, *brush);
        if (pen && pen_style != 5) {
            QPen qp(*pen, std::min(pen_width, std::min(r.width(), r.height())));
            qp.setJoinStyle(Qt::MiterJoin);
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            const double half = qp.widthF() / 2;
            p.drawRect(r.adjusted(half, half, -half, -half));
        }
        p.restore();
        return;
    }
    if (it.kind != u"text" && it.kind != u"column" && it.kind != u"compute" && it.kind != u"button")
        return;

    if (it.kind == u"button") {
        QStyleOptionButton opt;
        opt.rect = r.toAlignedRect();
        opt.text = prop(s, o, it.name, u"text", row);
        opt.state = QStyle::State_Enabled | QStyle::State_Raised;
        opt.palette = pal;
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        return;
    }

    if (prop(s, o, it.name, u"background.mode", row) != u"1")
        if (const auto bg = dw_color(prop(s, o, it.name, u"background.color", row), pal))
            p.fillRect(r, *bg);

    const QString text =
        it.kind == u"text" ? prop(s, o, it.name, u"text", row) : cell_text(it, row);
    const QColor fg =
        dw_color(prop(s, o, it.name, u"color", row), pal).value_or(pal.color(QPalette::Text));
    const QString face = prop(s, o, it.name, u"font.face", row);
    const double height = number(s, o, it.name, u"font.height", row);
    const int weight = prop(s, o, it.name, u"font.weight", row).toInt();
    const bool italic = prop(s, o, it.name, u"font.italic", row) == u"1";
    const bool underline = prop(s, o, it.name, u"font.underline", row) == u"1";
    const int family = prop(s, o, it.name, u"font.family", row).toInt();
    const int pitch = prop(s, o, it.name, u"font.pitch", row).toInt();
    const QString key = QStringLiteral("%1|%2|%3|%4%5|%6|%7")
                            .arg(face)
                            .arg(height)
                            .arg(weight)
                            .arg(int(italic))
                            .arg(int(underline))
                            .arg(family)
                            .arg(pitch);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        QFont f(face.isEmpty() ? font().family() : face);
        if (height < 0)
            f.setPointSizeF(-height * zoom_ / 100.0);
        else if (height > 0)
            f.setPixelSize(std::max(1, int(std::lround(px_y(height)))));
        else
            f.setPointSizeF(font().pointSizeF() * zoom_ / 100.0);
        f.setWeight(QFont::Weight(std::clamp(weight > 0 ? weight : 400, 100, 900)));
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStyleHint(family == 1   ? QFont::Serif
                       : family == 3 ? QFont::TypeWriter
                                     : QFont::SansSerif);
        f.setFixedPitch(pitch == 1 || family == 3);
        found = fonts_.insert(key, f);
    }
    if (face.compare(u"marlett", Qt::CaseInsensitive) == 0) {
        draw_marlett(p, text, r, fg, QFontInfo(*found).pixelSize());
    } else if (!text.isEmpty()) {
        int align = Qt::AlignVCenter;
        switch (prop(s, o, it.name, u"alignment", row).toInt()) {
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
        p.setFont(*found);
        p.setPen(fg);
        p.drawText(r.adjusted(1, 0, -1, 0), align | Qt::TextSingleLine, text);
    }
    const int border = prop(s, o, it.name, u"border", row).toInt();
    if (border > 0)
        draw_border(p, border, r, pal);
}

void dw_control::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    // Scrolling moves what is shown and asks for the strips that came into
    // view: paint only the rows that meet them.
    const QRegion region = event->region();
    const QRect clip = event->rect();
    const QPalette pal = palette();
    const layout l = build_layout();
    const dw_definition& def = store_->definition();
    dw_store& s = *store_;
    const double hdr = header_px();
    const double rh = row_px();
    const double width = viewport()->width();
    const QColor grid_colour = pal.color(QPalette::Mid);
    const bool grid_lines =
        l.grid && (def.datawindow.value(u"grid.lines", QStringLiteral("0")) == u"0" ||
                   def.datawindow.value(u"grid.lines") == u"2");

    ++paint_.paints;
    paint_.first_row = paint_.last_row = paint_.painted_rows = 0;

    p.fillRect(clip, dw_color(def.datawindow.value(u"color"), pal, pal.color(QPalette::Base))
                         .value_or(pal.color(QPalette::Base)));

    const auto geometry = [&](const item& it, int32_t row, double top) {
        return object_rect(*it.obj, it.name, row, top);
    };
    // Vertical grid lines at the right edge of every shown column.
    const auto draw_column_lines = [&](double top, double bottom, int32_t row) {
        p.setPen(grid_colour);
        for (const item& it : l.detail) {
            if ((it.kind != u"column" && it.kind != u"compute") || !shown(it, row))
                continue;
            const QRectF r = geometry(it, row, top);
            const double x = std::floor(r.right()) + 0.5;
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
        }
    };

    const int32_t first = first_visible_row();
    const int32_t top_row = first > 0 ? first : 0;

    for (const item& it : l.background)
        if (shown(it, top_row))
            paint_item(p, it, top_row, geometry(it, top_row, 0));

    // Detail rows that meet the area to paint.
    const dw_band* detail_band = def.band(u"detail");
    const QString* detail_colour = detail_band ? detail_band->properties.find(u"color") : nullptr;
    if (rh > 0 && first > 0) {
        const int32_t count = s.RowCount();
        for (int32_t row = first; row <= count; ++row) {
            const double top = hdr + (row - first) * rh;
            if (top >= viewport()->height())
                break;
            const QRectF band(0, top, width, rh);
            if (!region.intersects(band.toAlignedRect()))
                continue;
            if (paint_.first_row == 0)
                paint_.first_row = row;
            paint_.last_row = row;
            ++paint_.painted_rows;
            p.save();
            p.setClipRegion(region.intersected(band.toAlignedRect()));
            if (detail_colour) {
                const QString c = has_expression(detail_colour)
                                      ? s.property_value(QStringLiteral("datawindow"),
                                                         QStringLiteral("detail.color"), row)
                                      : *detail_colour;
                if (const auto colour = dw_color(c, pal))
                    p.fillRect(band, *colour);
            }
            for (const item& it : l.detail)
                if (shown(it, row))
                    paint_item(p, it, row, geometry(it, row, top));
            if (grid_lines) {
                draw_column_lines(top, top + rh, row);
                p.setPen(grid_colour);
                p.drawLine(QPointF(0, top + rh - 0.5), QPointF(width, top + rh - 0.5));
            }
            if (focus_indicator_ == dw_focus_indicator::focus_rect && row == s.GetRow()) {
                QPen pen(pal.color(QPalette::Text), 1, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            p.restore();
        }
    }

    // The header band stays in place over the rows.
    const QRect header_rect = QRectF(0, 0, width, hdr).toAlignedRect();
    if (hdr > 0 && region.intersects(header_rect)) {
        p.save();
        p.setClipRegion(region.intersected(header_rect));
        const dw_band* header = def.band(u"header");
        if (header)
            if (const auto c = dw_color(header->properties.value(u"color"), pal))
                p.fillRect(QRectF(0, 0, width, hdr), *c);
        for (const item& it : l.header)
            if (shown(it, top_row))
                paint_item(p, it, top_row, geometry(it, top_row, 0));
        if (l.grid) {
            draw_column_lines(0, hdr, top_row);
            p.setPen(grid_colour);
            p.drawLine(QPointF(0, hdr - 0.5), QPointF(width, hdr - 0.5));
        }
        p.restore();
    }

    // The foreground layer lies over everything and scrolls sideways only.
    for (const item& it : l.foreground)
        if (shown(it, top_row)) {
            const QRectF r = geometry(it, top_row, 0);
            if (r.intersects(clip))
                paint_item(p, it, top_row, r);
        }
}

// ---- hit testing ----

dw_control::hit dw_control::hit_at(QPointF pos) const {
    hit h;
    if (!viewport()->rect().contains(pos.toPoint()))
        return h;
    dw_store& s = *store_;
    const layout l = build_layout();
    const double hdr = header_px();
    const double rh = row_px();
    const int32_t first = first_visible_row();
    const int32_t top_row = first > 0 ? first : 0;

    const auto contains = [&](const item& it, int32_t row, double top) {
        return it.kind != u"line" && shown(it, row) &&
               object_rect(*it.obj, it.name, row, top).contains(pos);
    };

    if (pos.y() < hdr) {
        h.band = QStringLiteral("header");
        h.row = 0;
    } else if (rh > 0 && first > 0) {
        const int32_t row = first + int32_t(std::floor((pos.y() - hdr) / rh));
        if (row <= s.RowCount()) {
            h.band = QStringLiteral("detail");
            h.row = row;
        }
    }
    for (auto it = l.foreground.rbegin(); it != l.foreground.rend(); ++it)
        if (contains(*it, top_row, 0)) {
            h.object = it->name;
            return h;
        }
    if (h.band == u"header") {
        for (auto it = l.header.rbegin(); it != l.header.rend(); ++it)
            if (contains(*it, top_row, 0)) {
                h.object = it->name;
                break;
            }
    } else if (h.band == u"detail") {
        const double top = hdr + (h.row - first) * rh;
        for (auto it = l.detail.rbegin(); it != l.detail.rend(); ++it)
            if (contains(*it, h.row, top)) {
                h.object = it->name;
                break;
            }
    }
    return h;
}

dwobject dw_control::handle(const QString& name) const {
    return dwobject(store_, name.isEmpty() ? QStringLiteral("datawindow") : name);
}

dwobject dw_control::column_handle(int column) const {
    if (column < 1)
        return {};
    const dw_definition& def = store_->definition();
    for (const dw_object& o : def.objects)
        if (o.kind == u"column" && def.column_of_object(o) == column - 1)
            return dwobject(store_, o.name());
    return {};
}

QString dw_control::GetBandAtPointer() const {
    if (!last_pos_)
        return {};
    const hit h = hit_at(*last_pos_);
    if (h.band.isEmpty())
        return {};
    const int32_t row = h.band == u"header" ? first_visible_row() : h.row;
    return h.band + u'\t' + QString::number(row);
}

QString dw_control::GetObjectAtPointer() const {
    if (!last_pos_)
        return {};
    const hit h = hit_at(*last_pos_);
    if (h.object.isEmpty())
        return {};
    const int32_t row = h.band == u"detail" ? h.row : first_visible_row();
    return h.object + u'\t' + QString::number(row);
}

int32_t dw_control::PointerX() const {
    return last_pos_ ? units_x(last_pos_->x()) : 0;
}

int32_t dw_control::PointerY() const {
    return last_pos_ ? units_y(last_pos_->y()) : 0;
}

// ---- what only the window knows ----

std::optional<QString> dw_control::describe(const QString& path) {
    if (path == u"datawindow.horizontalscrollposition")
        return QString::number(std::lround(hpos_units_));
    if (path == u"datawindow.horizontalscrollmaximum")
        return QString::number(units_x(horizontalScrollBar()->maximum()));
    if (path == u"datawindow.firstrowonpage")
        return QString::number(first_visible_row());
    if (path == u"datawindow.lastrowonpage")
        return QString::number(last_visible_row());
    // Rows scrolled past, in units of the detail band's height.
    if (path == u"datawindow.verticalscrollposition")
        if (const dw_band* detail = store_->definition().band(u"detail"))
            return QString::number(int64_t(verticalScrollBar()->value()) *
                                   detail->properties.value(u"height").toInt());
    return std::nullopt;
}

std::optional<dw_value> dw_control::call(const QString& name, const std::vector<dw_value>& args,
                                         int32_t row) {
    return pages_.call(name, args, row);
}

int32_t dw_control::save_pdf(dw_store& store, const QString& file) {
    return pages_.save_pdf(store, file);
}

std::optional<QString> dw_control::modify(const QString& path, const QString& value) {
    if (path == u"datawindow.horizontalscrollposition") {
        bool ok = false;
        const double units = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(units))
            return QStringLiteral("The scroll position must be a number");
        QScrollBar* bar = horizontalScrollBar();
        const int px = std::clamp(int(std::lround(px_x(units))), bar->minimum(), bar->maximum());
        setting_hpos_ = true;
        bar->setValue(px);
        setting_hpos_ = false;
        hpos_units_ = px == int(std::lround(px_x(units))) ? units : units_x(px);
        return QString();
    }
    if (path.endsWith(u".width") && !linking_)
        return link_grid_width(path.left(path.size() - 6), value);
    return std::nullopt;
}

// In a grid the header objects above a column take its width, and the
// objects right of it move by as much as it grew.
std::optional<QString> dw_control::link_grid_width(const QString& object, const QString& value) {
    const layout l = build_layout();
    if (!l.grid)
        return std::nullopt;
    const dw_definition& def = store_->definition();
    const dw_object* column = def.object(object);
    if (!column || band_of(column->band()) != band_kind::detail ||
        (column->kind != u"column" && column->kind != u"compute"))
        return std::nullopt;
    const QString* raw_x = column->properties.find(u"x");
    const QString* raw_w = column->properties.find(u"width");
    bool ok_w = false, ok_x = false, ok_new = false;
    const int new_w = value.trimmed().toInt(&ok_new);
    const int old_x = raw_x ? raw_x->toInt(&ok_x) : 0;
    const int old_w = raw_w ? raw_w->toInt(&ok_w) : 0;
    if (!ok_new || !ok_x || !ok_w || has_expression(raw_x) || has_expression(raw_w))
        return std::nullopt;
    // In 64 bits: the columns may move past what an int holds.
    const int64_t delta = int64_t(new_w) - old_w;
    if (delta == 0)
        return std::nullopt;
    QString request;
    const auto constant = [](const dw_object& o, QStringView p, bool& ok) {
        const QString* raw = o.properties.find(p);
        ok = raw && !has_expression(raw);
        return ok ? raw->toInt(&ok) : 0;
    };
    for (const dw_object& o : def.objects) {
        if (&o == column)
            continue;
        const band_kind b = band_of(o.band());
        if (b != band_kind::header && b != band_kind::detail)
            continue;
        bool ok = false;
        const int x = constant(o, u"x", ok);
        if (!ok || o.name().isEmpty())
            continue;
        if (b == band_kind::header && x == old_x)
            request += QStringLiteral("%1.width=%2 ").arg(o.name()).arg(new_w);
        else if (x >= int64_t(old_x) + old_w)
            request += QStringLiteral("%1.x=%2 ").arg(o.name()).arg(x + delta);
    }
    if (!request.isEmpty()) {
        linking_ = true;
        store_->Modify(request);
        linking_ = false;
    }
    return std::nullopt;
}

// ---- scrolling and zoom ----

void dw_control::update_scrollbars() {
    const int32_t rows = store_->RowCount();
    const int32_t shown = visible_rows();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, rows - shown));
    v->setPageStep(std::max(1, shown));
    v->setSingleStep(1);

    double right = 0;
    const dw_definition& def = store_->definition();
    for (const dw_object& o : def.objects) {
        const band_kind b = band_of(o.band());
        if (b != band_kind::header && b != band_kind::detail)
            continue;
        if (o.properties.value(u"visible") == u"0")
            continue;
        const QString* x = o.properties.find(u"x");
        const QString* w = o.properties.find(u"width");
        if (!x || !w || has_expression(x) || has_expression(w))
            continue;
        right = std::max(right, x->toDouble() + w->toDouble());
    }
    QScrollBar* h = horizontalScrollBar();
    const int content = int(std::ceil(px_x(right)));
    setting_hpos_ = true;
    h->setRange(0, std::max(0, content - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, int(px_x(100))));
    setting_hpos_ = false;
    if (h->value() != int(std::lround(px_x(hpos_units_))))
        hpos_units_ = units_x(h->value());
}

void dw_control::apply_zoom() {
    bool ok = false;
    const int z = store_->definition().datawindow.value(u"zoom").toInt(&ok);
    const int zoom = ok && z > 0 ? z : 100;
    if (zoom == zoom_)
        return;
    // The scroll position stays the same in units.
    const double hpos = hpos_units_;
    zoom_ = zoom;
    fonts_.clear();
    update_scrollbars();
    setting_hpos_ = true;
    horizontalScrollBar()->setValue(int(std::lround(px_x(hpos))));
    setting_hpos_ = false;
    hpos_units_ = hpos;
    place_editor();
    viewport()->update();
}

void dw_control::scrollContentsBy(int dx, int dy) {
    if (!redraw_)
        return;
    if (dx != 0)
        viewport()->scroll(dx, 0);
    if (dy != 0) {
        const int hdr = int(std::min(header_px(), double(viewport()->height())));
        const QRect rows(0, hdr, viewport()->width(), viewport()->height() - hdr);
        // A move as far as the rows' height or more shows none of them again
        // (and may be more pixels than an int holds).
        const double distance = dy * row_px();
        if (std::abs(distance) < rows.height())
            viewport()->scroll(0, int(distance), rows);
        else
            viewport()->update(rows);
        // The foreground layer may reach down into the rows.
        viewport()->update(QRect(0, 0, viewport()->width(), hdr));
    }
    place_editor();
}

void dw_control::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scrollbars();
}

int32_t dw_control::ScrollToRow(int32_t row) {
    if (row < 1 || row > store_->RowCount())
        return -1;
    verticalScrollBar()->setValue(row - 1);
    return 1;
}

bool dw_control::live_scroll() const {
    return verticalScrollBar()->hasTracking();
}

void dw_control::set_live_scroll(bool live) {
    verticalScrollBar()->setTracking(live);
    horizontalScrollBar()->setTracking(live);
}

int32_t dw_control::SetRedraw(bool redraw) {
    if (redraw == redraw_)
        return 1;
    redraw_ = redraw;
    viewport()->setUpdatesEnabled(redraw);
    if (redraw) {
        update_scrollbars();
        viewport()->update();
    }
    return 1;
}

void dw_control::SetRowFocusIndicator(dw_focus_indicator indicator) {
    focus_indicator_ = indicator;
    viewport()->update();
}

void dw_control::on_definition_reset() {
    close_editor();
    notified_row_ = 0;
    notified_column_ = 0;
    fonts_.clear();
    zoom_ = 0;  // read again
    hpos_units_ = 0;
    apply_zoom();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    update_scrollbars();
    viewport()->update();
}

// ---- current row and column ----

void dw_control::on_current_changed(int32_t, int) {
    viewport()->update();
    if (!moving_)
        notify_focus();
}

void dw_control::notify_focus() {
    const int32_t row = store_->GetRow();
    const int column = store_->GetColumn();
    const bool row_changed = row != notified_row_;
    const bool item_changed = row_changed || column != notified_column_;
    notified_row_ = row;
    notified_column_ = column;
    if (row_changed)
        rowfocuschanged(row);
    if (item_changed)
        itemfocuschanged(row, column_handle(column));
}

void dw_control::ensure_visible(int32_t row) {
    if (row < 1)
        return;
    QScrollBar* v = verticalScrollBar();
    const int32_t shown = visible_rows();
    if (row - 1 < v->value())
        v->setValue(row - 1);
    else if (shown > 0 && row > v->value() + shown)
        v->setValue(row - shown);
}

int32_t dw_control::move_to(int32_t row, int column) {
    const int32_t current = store_->GetRow();
    if (row < 1 || row > store_->RowCount())
        return -1;
    if (column > store_->column_count())
        return -1;
    const bool new_row = row != current;
    const bool new_column = column > 0 && column != store_->GetColumn();
    if (is_editing() && (new_row || new_column)) {
        if (accept_edit() != 1)
            return -1;
        close_editor();
    }
    if (new_row && rowfocuschanging(current, row) != 0)
        return -1;
    moving_ = true;
    int32_t rc = 1;
    if (new_row)
        rc = store_->SetRow(row);
    if (rc == 1 && new_column)
        rc = store_->SetColumn(column);
    moving_ = false;
    ensure_visible(row);
    notify_focus();
    return rc;
}

int32_t dw_control::SetRow(int32_t row) {
    if (row == 0)
        return -1;
    return move_to(row, 0);
}

int32_t dw_control::SetColumn(int column) {
    if (column < 1 || column > store_->column_count())
        return -1;
    if (store_->GetRow() < 1) {
        if (is_editing() && accept_edit() != 1)
            return -1;
        close_editor();
        return store_->SetColumn(column);
    }
    return move_to(store_->GetRow(), column);
}

int32_t dw_control::SetColumn(const QString& column) {
    return SetColumn(store_->column_number(column));
}

// Left and right through the shown columns in their order on screen.
void dw_control::move_column(int step) {
    const layout l = build_layout();
    const int32_t row = std::max(1, store_->GetRow());
    std::vector<std::pair<double, int>> columns;
    for (const item& it : l.detail)
        if (it.column >= 0 && shown(it, row))
            columns.emplace_back(number(*store_, *it.obj, it.name, u"x", row), it.column + 1);
    if (columns.empty())
        return;
    std::sort(columns.begin(), columns.end());
    const auto at = std::find_if(columns.begin(), columns.end(),
                                 [&](const auto& c) { return c.second == store_->GetColumn(); });
    int index =
        at == columns.end() ? (step > 0 ? -1 : int(columns.size())) : int(at - columns.begin());
    index = std::clamp(index + step, 0, int(columns.size()) - 1);
    SetColumn(columns[index].second);
}

// ---- the edit field ----

namespace {

struct edit_info {
    QString style;
    bool editable = false;  // has an edit field at all
    bool read_only = false;
    bool allow_edit = false;  // drop-downs: the text may be typed
};

edit_info edit_of(dw_store& store, const dw_object& o) {
    edit_info e;
    if (o.kind != u"column")
        return e;
    const QString name = o.name();
    e.style = store.Describe(name + QStringLiteral(".edit.style")).toLower();
    bool ok = false;
    const int tab = o.properties.value(u"tabsequence").toInt(&ok);
    // A tab order of 0 (written 32766) keeps the column out of editing.
    if (!ok || tab <= 0 || tab >= 32766)
        return e;
    if (e.style == u"edit" || e.style == u"editmask") {
        e.editable = true;
        e.read_only = is_yes(
            o.properties.value(e.style == u"edit" ? u"edit.displayonly" : u"editmask.readonly"));
    } else if (e.style == u"ddlb" || e.style == u"dddw") {
        e.editable = true;
        e.allow_edit = is_yes(o.properties.value(e.style + QStringLiteral(".allowedit")));
    }
    return e;
}

}  // namespace

bool dw_control::is_editing() const {
    return line_edit_ || combo_;
}

int32_t dw_control::edit_current() {
    const int32_t row = store_->GetRow();
    const int column = store_->GetColumn();
    if (row < 1 || column < 1)
        return -1;
    const layout l = build_layout();
    for (const item& it : l.detail)
        if (it.column == column - 1) {
            if (!edit_of(*store_, *it.obj).editable)
                return -1;
            open_editor(it.name, row);
            return is_editing() ? 1 : -1;
        }
    return -1;
}

// Looks the object up by name only after the old field is closed: closing
// may move the focus and raise events whose handlers change the definition.
void dw_control::open_editor(const QString& object, int32_t row) {
    if (is_editing() && edit_row_ == row && edit_object_ == object)
        return;
    close_editor();
    if (row < 1 || row > store_->RowCount())
        return;
    const dw_definition& def = store_->definition();
    const dw_object* o = def.object(object);
    const int column = o ? def.column_of_object(*o) : -1;
    if (column < 0)
        return;
    const item it{o, o->name(), o->kind, column};
    const edit_info info = edit_of(*store_, *it.obj);
    if (!info.editable)
        return;
    const dw_value value = store_->GetItem(row, it.column + 1);
    const QString data = dw_value_text(value);
    edit_object_ = it.name;
    edit_row_ = row;
    edit_column_ = it.column + 1;
    if (info.style == u"ddlb" || info.style == u"dddw") {
        auto* box = new QComboBox(viewport());
        box->setEditable(info.allow_edit);
        if (info.style == u"ddlb") {
            QString values = it.obj->properties.value(u"values");
            if (values.isEmpty())
                values = store_->definition().columns[it.column].properties.value(u"values");
            for (const auto& e : dw_parse_code_table(values))
                box->addItem(e.display, e.data);
        } else {
            dw_store* child = nullptr;
            if (store_->GetChild(it.name, child) == 1 && child) {
                const QString data_column = it.obj->properties.value(u"dddw.datacolumn");
                const QString display_column = it.obj->properties.value(u"dddw.displaycolumn");
                for (int32_t r = 1; r <= child->RowCount(); ++r)
                    box->addItem(child->GetItemString(r, display_column),
                                 dw_value_text(child->GetItem(r, data_column)));
            }
        }
        const int index = box->findData(data);
        box->setCurrentIndex(index);
        if (index < 0 && info.allow_edit)
            box->setEditText(data);
        edit_original_ = data;
        connect(box, &QComboBox::currentIndexChanged, this, [this] { editaction(); });
        if (QLineEdit* line = box->lineEdit()) {
            connect(line, &QLineEdit::textEdited, this, [this] { editaction(); });
            connect(line, &QLineEdit::selectionChanged, this, [this] { editaction(); });
        }
        box->installEventFilter(this);
        combo_ = box;
    } else {
        auto* line = new QLineEdit(viewport());
        line->setFrame(false);
        const bool code_table = is_yes(it.obj->properties.value(u"edit.codetable"));
        const QString text = code_table ? store_->display_text(it.name, row) : data;
        line->setText(text);
        line->setReadOnly(info.read_only);
        const int limit = it.obj->properties.value(u"edit.limit").toInt();
        if (limit > 0)
            line->setMaxLength(limit);
        if (is_yes(it.obj->properties.value(u"edit.autoselect")))
            line->selectAll();
        edit_original_ = text;
        connect(line, &QLineEdit::textEdited, this, [this] { editaction(); });
        connect(line, &QLineEdit::selectionChanged, this, [this] { editaction(); });
        connect(line, &QLineEdit::cursorPositionChanged, this, [this] { editaction(); });
        line->installEventFilter(this);
        line_edit_ = line;
    }
    place_editor();
    QWidget* w = line_edit_ ? static_cast<QWidget*>(line_edit_) : combo_;
    w->show();
    w->setFocus();
}

void dw_control::place_editor() {
    QWidget* w = line_edit_ ? static_cast<QWidget*>(line_edit_) : combo_;
    if (!w)
        return;
    const dw_object* o = store_->definition().object(edit_object_);
    const int32_t first = first_visible_row();
    if (!o || first < 1 || edit_row_ < first || edit_row_ > last_visible_row()) {
        w->hide();
        return;
    }
    const double top = header_px() + (edit_row_ - first) * row_px();
    w->setGeometry(object_rect(*o, edit_object_, edit_row_, top).toAlignedRect());
    w->show();
}

void dw_control::close_editor() {
    for (QWidget* w : {static_cast<QWidget*>(line_edit_), static_cast<QWidget*>(combo_)})
        if (w) {
            w->removeEventFilter(this);
            const bool had_focus = w->hasFocus();
            w->hide();
            w->deleteLater();
            if (had_focus)
                setFocus();
        }
    line_edit_ = nullptr;
    combo_ = nullptr;
    edit_object_.clear();
    edit_row_ = 0;
    edit_column_ = 0;
}

// Commits the edit field into the store: 1, or -1 when its text does not
// fit the column (the field stays open, the row keeps its value).
int32_t dw_control::accept_edit() {
    if (!is_editing())
        return 1;
    if (edit_row_ < 1 || edit_row_ > store_->RowCount() || edit_column_ < 1)
        return -1;
    QString text;
    if (combo_) {
        const int index = combo_->currentIndex();
        if (combo_->isEditable() && (index < 0 || combo_->itemText(index) != combo_->currentText()))
            text = combo_->currentText();
        else
            text = index >= 0 ? combo_->itemData(index).toString() : QString();
    } else {
        if (line_edit_->isReadOnly())
            return 1;
        text = line_edit_->text();
        const dw_object* o = store_->definition().object(edit_object_);
        if (o && is_yes(o->properties.value(u"edit.codetable"))) {
            QString values = o->properties.value(u"values");
            if (values.isEmpty())
                values = store_->definition().columns[edit_column_ - 1].properties.value(u"values");
            for (const auto& e : dw_parse_code_table(values))
                if (e.display == text) {
                    text = e.data;
                    break;
                }
        }
    }
    const dw_type type = store_->definition().columns[edit_column_ - 1].type.type;
    const auto value = dw_value_from_text(text, type);
    if (!value)
        return -1;
    const dw_value old = store_->GetItem(edit_row_, edit_column_);
    if (dw_is_null(old) != dw_is_null(*value) || dw_value_text(old) != dw_value_text(*value))
        if (store_->SetItem(edit_row_, edit_column_, *value) != 1)
            return -1;
    edit_original_ = combo_ ? combo_->currentText() : line_edit_->text();
    return 1;
}

QString dw_control::GetText() const {
    if (line_edit_)
        return line_edit_->text();
    if (combo_)
        return combo_->currentText();
    const int32_t row = store_->GetRow();
    const int column = store_->GetColumn();
    if (row < 1 || column < 1)
        return {};
    const dwobject h = column_handle(column);
    return h.is_valid() ? store_->display_text(h.name(), row) : QString();
}

namespace {

QLineEdit* line_of(QLineEdit* line, QComboBox* combo) {
    return line ? line : combo ? combo->lineEdit() : nullptr;
}

}  // namespace

int32_t dw_control::SelectText(int32_t start, int32_t length) {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || start < 1 || length < 0)
        return -1;
    const int from = std::min<int>(start - 1, line->text().size());
    const int count = std::min<int>(length, line->text().size() - from);
    line->setSelection(from, count);
    return count;
}

QString dw_control::SelectedText() const {
    QLineEdit* line = line_of(line_edit_, combo_);
    return line ? line->selectedText() : QString();
}

bool dw_control::CanUndo() const {
    QLineEdit* line = line_of(line_edit_, combo_);
    return line && !line->isReadOnly() && line->isUndoAvailable();
}

int32_t dw_control::Undo() {
    if (!CanUndo())
        return -1;
    line_of(line_edit_, combo_)->undo();
    return 1;
}

int32_t dw_control::Cut() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || line->isReadOnly())
        return -1;
    const int32_t n = line->selectedText().size();
    line->cut();
    return n;
}

int32_t dw_control::Copy() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line)
        return -1;
    const int32_t n = line->selectedText().size();
    if (n > 0)
        QApplication::clipboard()->setText(line->selectedText());
    return n;
}

int32_t dw_control::Paste() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || line->isReadOnly())
        return -1;
    const int before = line->text().size() - line->selectedText().size();
    line->paste();
    return line->text().size() - before;
}

int32_t dw_control::Clear() {
    QLineEdit* line = line_of(line_edit_, combo_);
    if (!line || line->isReadOnly())
        return -1;
    const int32_t n = line->selectedText().size();
    if (n > 0)
        line->del();
    return n;
}

bool dw_control::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QAbstractScrollArea::eventFilter(watched, event);
    QWidget* editor = line_edit_ ? static_cast<QWidget*>(line_edit_) : combo_;
    if (watched == editor) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                accept_edit();
                return true;
            case Qt::Key_Escape:
                if (line_edit_)
                    line_edit_->setText(edit_original_);
                return true;
            case Qt::Key_Tab:
                move_column(1);
                return true;
            case Qt::Key_Backtab:
                move_column(-1);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
                if (line_edit_) {
                    move_to(store_->GetRow() + (key->key() == Qt::Key_Up ? -1 : 1), 0);
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- mouse, keys, focus ----

int32_t dw_control::resize_edge_at(QPointF pos, QString* column) const {
    if (pos.y() >= header_px())
        return 0;
    const layout l = build_layout();
    if (!l.grid)
        return 0;
    const int32_t row = std::max(1, first_visible_row());
    for (const item& it : l.detail) {
        if ((it.kind != u"column" && it.kind != u"compute") || !shown(it, row))
            continue;
        const double right = object_rect(*it.obj, it.name, row, 0).right();
        if (std::abs(pos.x() - right) <= 3) {
            *column = it.name;
            return 1;
        }
    }
    return 0;
}

void dw_control::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    last_pos_ = pos;
    if (!hasFocus() && !is_editing())
        setFocus(Qt::MouseFocusReason);
    const hit h = hit_at(pos);
    const int x = units_x(pos.x());
    const int y = units_y(pos.y());
    const dwobject dwo = handle(h.object);
    if (event->button() == Qt::LeftButton) {
        QString edge;
        if (resize_edge_at(pos, &edge)) {
            resizing_ = edge;
            resize_start_x_ = pos.x();
            resize_start_width_ = store_->Describe(edge + QStringLiteral(".width")).toInt();
            return;
        }
        lbuttondown(key_flags(event->buttons(), event->modifiers()), x, y);
        pressed_ = h;
        if (clicked(x, y, h.row, dwo) != 0 || h.band != u"detail" || h.row < 1)
            return;
        const dw_object* o = store_->definition().object(h.object);
        const int column = o ? store_->definition().column_of_object(*o) + 1 : 0;
        // The focus events of the move may change the definition: the field
        // finds its object again by name.
        if (move_to(h.row, column) == 1 && column > 0)
            open_editor(h.object, h.row);
    } else if (event->button() == Qt::RightButton) {
        rbuttondown(x, y, h.row, dwo);
    }
}

void dw_control::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    last_pos_ = pos;
    if (event->button() == Qt::LeftButton && !resizing_.isEmpty()) {
        resizing_.clear();
        return;
    }
    const hit h = hit_at(pos);
    const int x = units_x(pos.x());
    const int y = units_y(pos.y());
    const dwobject dwo = handle(h.object);
    if (event->button() == Qt::LeftButton) {
        lbuttonup(x, y, h.row, dwo);
        if (!h.object.isEmpty() && h.object == pressed_.object && h.row == pressed_.row &&
            dwo.type() == u"button")
            buttonclicked(h.row, 0, dwo);
        pressed_ = hit{};
    } else if (event->button() == Qt::RightButton) {
        rbuttonup(x, y, h.row, dwo);
    }
}

void dw_control::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    last_pos_ = pos;
    if (!resizing_.isEmpty()) {
        const int width = std::max(1, resize_start_width_ + units_x(pos.x() - resize_start_x_));
        store_->Modify(QStringLiteral("%1.width=%2").arg(resizing_).arg(width));
        return;
    }
    QString column;
    viewport()->setCursor(resize_edge_at(pos, &column) ? Qt::SplitHCursor : Qt::ArrowCursor);
    const int x = units_x(pos.x());
    const int y = units_y(pos.y());
    mousemove(key_flags(event->buttons(), event->modifiers()), x, y);
    const hit h = hit_at(pos);
    dwnmousemove(x, y, h.row, handle(h.object));
}

void dw_control::leaveEvent(QEvent* event) {
    last_pos_.reset();
    QAbstractScrollArea::leaveEvent(event);
}

bool dw_control::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        last_pos_.reset();
    return QAbstractScrollArea::viewportEvent(event);
}

void dw_control::keyPressEvent(QKeyEvent* event) {
    const int32_t row = store_->GetRow();
    const int32_t page = visible_rows();
    switch (event->key()) {
        case Qt::Key_Up:
            move_to(std::max(1, row - 1), 0);
            return;
        case Qt::Key_Down:
            move_to(std::min(store_->RowCount(), row + 1), 0);
            return;
        case Qt::Key_PageUp:
            move_to(std::max(1, row - page), 0);
            return;
        case Qt::Key_PageDown:
            move_to(std::min(store_->RowCount(), row + page), 0);
            return;
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) {
                move_to(1, 0);
                return;
            }
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) {
                move_to(store_->RowCount(), 0);
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Backtab:
            move_column(-1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            move_column(1);
            return;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            edit_current();
            return;
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool dw_control::focusNextPrevChild(bool next) {
    // Tab moves between columns, as in the run time's lists.
    (void)next;
    return false;
}

void dw_control::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    getfocus();
}

// ---- timers ----

int32_t dw_control::set_timer(int id, int ms) {
    if (ms < 0)
        return -1;
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] { timer(); });
    }
    t->start(ms);
    return 1;
}

int32_t dw_control::kill_timer(int id) {
    const auto found = timers_.find(id);
    if (found == timers_.end())
        return 0;
    const bool was_running = found->second->isActive();
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
    return was_running ? 1 : 0;
}

// ---- events: nothing in the base ----

int32_t dw_control::clicked(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::rbuttondown(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::rbuttonup(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::lbuttondown(uint32_t, int, int) {
    return 0;
}
int32_t dw_control::lbuttonup(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::dwnmousemove(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::mousemove(uint32_t, int, int) {
    return 0;
}
int32_t dw_control::itemfocuschanged(int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::rowfocuschanged(int32_t) {
    return 0;
}
int32_t dw_control::rowfocuschanging(int32_t, int32_t) {
    return 0;
}
int32_t dw_control::buttonclicked(int32_t, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::getfocus() {
    return 0;
}
int32_t dw_control::editaction() {
    return 0;
}
int32_t dw_control::timer() {
    return 0;
}

}  // namespace tarnvik
