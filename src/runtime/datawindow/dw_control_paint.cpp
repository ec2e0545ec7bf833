// The list control's painting: the bands of the visible rows and their objects.

#include "dw_control.h"

#include "dw_color.h"
#include "dw_control_layout.h"

#include <qdrawutil.h>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

namespace tarnvik {

using namespace dw_control_detail;

namespace {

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

}  // namespace tarnvik
