// What the list shows, read back for accessibility tools: the shown columns,
// the painted text and place of a cell, the edit field.
#include "dw_control.h"
#include "dw_control_layout.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace tarnvik {

// Answers questions about what the list currently shows by working from the definition, the store
// and the scroll position at the time of the call, and keeps no result between calls. Columns and
// their headings come from a fresh layout whose properties are evaluated for the first visible
// row, while texts and rectangles start from an object looked up by name. Points go the other way,
// through the list's own hit test. The edit field's code also takes its heading from the columns
// found here.
std::vector<dw_control::shown_column> dw_control::shown_columns() const {
    const layout l = build_layout();
    const int32_t row = first_visible_row();
    dw_store& s = *store_;
    const auto number = [&](const item& it, const QString& property) {
        return s.property_value(it.name, property, row).toDouble();
    };

    struct placed {
        const item* it;
        double x, width;
    };
    std::vector<placed> columns;
    for (const item& it : l.detail)
        if ((it.kind == u"column" || it.kind == u"compute") && shown(it, row))
            columns.push_back(
                {&it, number(it, QStringLiteral("x")), number(it, QStringLiteral("width"))});
    // Columns at the same x keep their layout order, so the result does not vary between calls.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const placed& a, const placed& b) { return a.x < b.x; });

    // The header text of a column is the one named after it ("name_t"), as
    // the list services and the export name it; without one, the text the
    // header shows over the column's middle.
    const auto header_of = [&](const placed& c) -> const item* {
        const QString named = c.it->name + QStringLiteral("_t");
        // The match by name looks at neither visibility nor position, unlike the search by place
        // below.
        for (const item& h : l.header)
            if (h.kind == u"text" && h.name.compare(named, Qt::CaseInsensitive) == 0)
                return &h;
        const double middle = c.x + c.width / 2;
        for (const item& h : l.header) {
            if (h.kind != u"text" || !shown(h, row))
                continue;
            const double x = number(h, QStringLiteral("x"));
            // The right edge is exclusive: a column at x 100, width 200 has its middle at 200, so
            // a header spanning 50 to 200 misses it and one starting at 200 takes it.
            if (middle >= x && middle < x + number(h, QStringLiteral("width")))
                return &h;
        }
        return nullptr;
    };

    std::vector<shown_column> out;
    out.reserve(columns.size());
    for (const placed& c : columns) {
        const item* h = header_of(c);
        out.push_back(
            {c.it->name, c.it->column + 1,
             h ? s.property_value(h->name, QStringLiteral("text"), row).trimmed() : QString(),
             h ? h->name : QString()});
    }
    return out;
}

QString dw_control::painted_text(const QString& object, int32_t row) {
    const dw_definition& def = store_->definition();
    const dw_object* o = def.object(object);
    if (!o)
        return {};
    if (o->kind == u"text")
        return store_->property_value(o->name(), QStringLiteral("text"), row);
    return store_->shown_text(row, *o, o->name());
}

QRect dw_control::painted_rect(const QString& object, int32_t row) const {
    const dw_object* o = store_->definition().object(object);
    const int32_t first = first_visible_row();
    // Without a visible row there is nothing to measure from, so even a header object gets an
    // empty rectangle.
    if (!o || first == 0)
        return {};
    const bool header = o->band().startsWith(u"header", Qt::CaseInsensitive);
    // With a 20 px header, 16 px rows and first row 5, row 7 starts at 52 and row 3 at -12, above
    // the viewport.
    const double top = header ? 0 : header_px() + (row - first) * row_px();
    return object_rect(*o, o->name(), row, top).toAlignedRect();
}

std::pair<int32_t, QString> dw_control::detail_at(QPoint pos) const {
    const hit h = hit_at(pos);
    if (h.band != u"detail")
        return {0, QString()};
    return {h.row, h.object};
}

QWidget* dw_control::edit_field() const {
    if (combo_)
        return combo_;
    return line_edit_;
}

}  // namespace tarnvik
