// The list control's painting: the bands of the visible rows and their objects.

#include "dw_control.h"

#include "dw_color.h"
#include "dw_control_layout.h"
#include "dw_painter.h"
#include "runtime/painter_scope.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tarnvik {

using namespace dw_control_detail;

dw_paint_target dw_control::screen_target() {
    dw_paint_target target;
    target.palette = palette();
    target.base_font = font();
    target.px_per_x_unit = px_x(1);
    target.px_per_y_unit = px_y(1);
    target.px_per_point = 96.0 / 72.0 * dpi_ * zoom_ / 100.0;
    target.widget = this;
    target.fonts = &fonts_;
    target.shaped_layouts = &shaped_layouts_;
    return target;
}

void dw_control::widen_to_show(const QString& name, const QStringList& texts) {
    const dw_object* obj = store_->definition().object(name);
    if (obj == nullptr || texts.isEmpty())
        return;
    const dw_paint_target target = screen_target();
    dw_painter painter(*store_, target);
    const int32_t row = store_->RowCount() > 0 ? 1 : 0;
    widen_to_width(name, painter.text_width(*obj, name, row, texts));
}

QFont dw_control::measuring_font(const QString& name) {
    const dw_object* obj = store_->definition().object(name);
    if (obj == nullptr)
        return font();
    const dw_paint_target target = screen_target();
    dw_painter painter(*store_, target);
    const int32_t row = store_->RowCount() > 0 ? 1 : 0;
    // Made anew from its description: a copy would share the painter's.
    QFont own;
    own.fromString(painter.object_font(*obj, name, row).toString());
    return own;
}

void dw_control::widen_to_width(const QString& name, double width) {
    if (store_->definition().object(name) == nullptr)
        return;
    const auto units = [this](double px) {
        return convert_units(px, unit_conversion::x_pixels_to_units, dpi_) * 100.0 / zoom_;
    };
    const double widest = units(width);
    // A damaged name of thousands of characters would push the objects right
    // of it some thousands of pixels away: a fit stops at the visible width,
    // or at the screen's for a list not shown yet, whose size is not its own.
    const QScreen* on = screen();
    const int visible =
        isVisible() || on == nullptr ? viewport()->width() : on->availableGeometry().width();
    const double shown = units(visible);
    const auto needed = int32_t(std::min(std::ceil(widest), std::floor(shown)));
    if (Describe(name + QStringLiteral(".width")).toInt() < needed)
        Modify(QStringLiteral("%1.width=%2").arg(name).arg(needed));
}

QStringList dw_control::painted_texts(const QString& name) {
    // A drop-down's rows are few beside a list's (a library's owners beside
    // its millions of blocks) and hold every name the column shows.
    if (std::optional<QStringList> texts = store_->dropdown_texts(name))
        return *std::move(texts);
    return painted_texts(name, store_->first_row_of_each_value(name));
}

QStringList dw_control::painted_texts(const QString& name, const std::vector<int32_t>& rows) {
    QStringList texts;
    const int32_t count = store_->RowCount();
    for (const int32_t row : rows)
        if (row >= 1 && row <= count)
            texts << painted_text(name, row);
    return texts;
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

    // Everything drawn is held to what is shown, which the painter's own
    // clip tells the objects: the screen would clip it anyway, but a window
    // printed to a PDF would keep the text of what lies outside as the file's
    // text (the columns right of a window narrower than its list).
    p.setClipRegion(region);
    p.fillRect(clip, dw_color(def.datawindow.value(u"color"), pal, pal.color(QPalette::Base))
                         .value_or(pal.color(QPalette::Base)));

    const auto geometry = [&](const item& it, int32_t row, double top) {
        return object_rect(*it.obj, it.name, row, top);
    };
    // One painter for the screen and the printed page; here at the list's
    // scale and in its palette and style.
    const dw_paint_target target = screen_target();
    dw_painter painter(s, target);
    const double left = -horizontalScrollBar()->value();
    const auto paint_item = [&](const item& it, int32_t row, double top) {
        painter.paint(p, *it.obj, it.name, row, QPointF(left, top));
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
            paint_item(it, top_row, 0);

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
            const painter_scope row_scope(p);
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
                    paint_item(it, row, top);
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
        }
    }

    // The header band stays in place over the rows.
    const QRect header_rect = QRectF(0, 0, width, hdr).toAlignedRect();
    if (hdr > 0 && region.intersects(header_rect)) {
        const painter_scope header_scope(p);
        p.setClipRegion(region.intersected(header_rect));
        const dw_band* header = def.band(u"header");
        if (header)
            if (const auto c = dw_color(header->properties.value(u"color"), pal))
                p.fillRect(QRectF(0, 0, width, hdr), *c);
        for (const item& it : l.header)
            if (shown(it, top_row))
                paint_item(it, top_row, 0);
        if (l.grid) {
            draw_column_lines(0, hdr, top_row);
            p.setPen(grid_colour);
            p.drawLine(QPointF(0, hdr - 0.5), QPointF(width, hdr - 0.5));
        }
    }

    // The foreground layer lies over everything and scrolls sideways only.
    for (const item& it : l.foreground)
        if (shown(it, top_row)) {
            const QRectF r = geometry(it, top_row, 0);
            if (r.intersects(clip))
                paint_item(it, top_row, 0);
        }
}

}  // namespace tarnvik
