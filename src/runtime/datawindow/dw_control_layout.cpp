// The list control's layout of the definition's objects and what lies
// under a point of its viewport.

#include "dw_control.h"

#include "dw_control_layout.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace tarnvik {

using namespace dw_control_detail;

// ---- layout and properties ----

dw_control::layout dw_control::build_layout() const {
    // Objects keep the order of the definition within their band. Painting runs forward through
    // these lists and hit testing backward, so what is drawn on top is found first.
    layout l;
    const dw_definition& def = store_->definition();
    l.grid = def.datawindow.value(u"processing") == u"1";
    for (const dw_object& o : def.objects) {
        // The item points into the store's definition, so a layout must not outlive a change to
        // its objects. The column stays -1 for other kinds, and for a column object whose id is
        // out of range.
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
            // Objects of any other band get no place in the layout, so they are neither painted
            // nor hit.
            case band_kind::other:
                break;
        }
    }
    return l;
}

// Where an object of a band whose top is `top` (viewport pixels) stands for
// `row`, scrolled sideways.
QRectF dw_control::object_rect(const dw_object& o, const QString& name, int32_t row,
                               double top) const {
    // Only x takes the sideways scroll. The y is counted from the band's top, so a detail row's
    // `top` must already include the header's height.
    dw_store& s = *store_;
    return QRectF(px_x(number(s, o, name, u"x", row)) - horizontalScrollBar()->value(),
                  top + px_y(number(s, o, name, u"y", row)),
                  px_x(number(s, o, name, u"width", row)),
                  px_y(number(s, o, name, u"height", row)));
}

bool dw_control::shown(const item& it, int32_t row) const {
    // Only the exact text "0" hides an object; an empty value counts as visible.
    return prop(*store_, *it.obj, it.name, u"visible", row) != u"0";
}

// ---- hit testing ----

dw_control::hit dw_control::hit_at(QPointF pos) const {
    hit h;
    // A point outside the viewport gives a hit with no band and no object.
    if (!viewport()->rect().contains(pos.toPoint()))
        return h;
    dw_store& s = *store_;
    const layout l = build_layout();
    const double hdr = header_px();
    const double rh = row_px();
    const int32_t first = first_visible_row();
    // With no visible row, header and foreground objects are evaluated for row 0.
    const int32_t top_row = first > 0 ? first : 0;

    // Lines are never hit, so a click on one reaches the object beneath it.
    const auto contains = [&](const item& it, int32_t row, double top) {
        return it.kind != u"line" && shown(it, row) &&
               object_rect(*it.obj, it.name, row, top).contains(pos);
    };

    if (pos.y() < hdr) {
        h.band = QStringLiteral("header");
        h.row = 0;
    } else if (rh > 0 && first > 0) {
        // With a header of 40 pixels, rows of 20 and first row 5, y = 85 gives 5 + floor(45 / 20)
        // = row 7. Below the last row the band stays empty, though a foreground object may still
        // be found there.
        const int32_t row = first + int32_t(std::floor((pos.y() - hdr) / rh));
        if (row <= s.RowCount()) {
            h.band = QStringLiteral("detail");
            h.row = row;
        }
    }
    // The foreground is painted last, so it is tried first, from its last object back. Its objects
    // are placed from the viewport's top, and the band found beneath them stays in the result.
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
        // The same formula as in painting: row 7 of the example above starts at 40 + 2 * 20 = 80.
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
    // Columns count from 1 here but from 0 in column_of_object. If several objects show the same
    // column, the first in the definition is taken; if none does, the handle is empty.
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
    // hit_at reports row 0 for the header, so the first visible row is put in its place: "header",
    // a tab, then "5" when row 5 is on top.
    const int32_t row = h.band == u"header" ? first_visible_row() : h.row;
    return h.band + u'\t' + QString::number(row);
}

QString dw_control::GetObjectAtPointer() const {
    if (!last_pos_)
        return {};
    const hit h = hit_at(*last_pos_);
    if (h.object.isEmpty())
        return {};
    // The band under the pointer decides the row, not the object's own band: a foreground object
    // over a detail row reports that row.
    const int32_t row = h.band == u"detail" ? h.row : first_visible_row();
    return h.object + u'\t' + QString::number(row);
}

int32_t dw_control::PointerX() const {
    return last_pos_ ? units_x(last_pos_->x()) : 0;
}

int32_t dw_control::PointerY() const {
    return last_pos_ ? units_y(last_pos_->y()) : 0;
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
    // The old place and width are read from the definition, so this must run before the new width
    // is stored there; otherwise the difference is 0 and nothing moves.
    const QString* raw_x = column->properties.find(u"x");
    const QString* raw_w = column->properties.find(u"width");
    bool ok_w = false, ok_x = false, ok_new = false;
    const int new_w = value.trimmed().toInt(&ok_new);
    const int old_x = raw_x ? raw_x->toInt(&ok_x) : 0;
    const int old_w = raw_w ? raw_w->toInt(&ok_w) : 0;
    // All three must be whole numbers. A place or width given by an expression has no single value
    // to shift by.
    if (!ok_new || !ok_x || !ok_w || has_expression(raw_x) || has_expression(raw_w))
        return std::nullopt;
    // In 64 bits: the columns may move past what an int holds.
    const int64_t delta = int64_t(new_w) - old_w;
    if (delta == 0)
        return std::nullopt;
    QString request;
    // Clears `ok` for a property that is absent, holds an expression or is not a whole number, so
    // such objects stay where they are.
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
        // The request addresses objects by name, so one without a name cannot be moved.
        if (!ok || o.name().isEmpty())
            continue;
        // With x 100 and width 200 growing to 250, a header object at x 100 gets width 250 and an
        // object at x 350 moves to 400. One that starts before the old right edge of 300 keeps its
        // place.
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

// A grid's column edge in the header band, where dragging resizes the column.
int32_t dw_control::resize_edge_at(QPointF pos, QString* column) const {
    if (pos.y() >= header_px())
        return 0;
    const layout l = build_layout();
    if (!l.grid)
        return 0;
    // Row 1 is the least used here, even when no row is visible.
    const int32_t row = std::max(1, first_visible_row());
    // The edges come from the detail columns, as the painted grid lines do, not from the header
    // objects.
    for (const item& it : l.detail) {
        if ((it.kind != u"column" && it.kind != u"compute") || !shown(it, row))
            continue;
        const double right = object_rect(*it.obj, it.name, row, 0).right();
        // An edge at 200 is caught from 197 to 203. The first match in the definition's order
        // wins, and `column` is written only then.
        if (std::abs(pos.x() - right) <= 3) {
            *column = it.name;
            return 1;
        }
    }
    return 0;
}

}  // namespace tarnvik
