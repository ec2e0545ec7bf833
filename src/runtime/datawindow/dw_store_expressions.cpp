// Expressions of the list component's store: what they read for a row,
// Evaluate, property values evaluated per row and display texts.
#include "dw_store.h"

#include "dw_format.h"
#include "dw_rows.h"
#include "dw_store_context.h"

namespace tarnvik {

// ---- the evaluation context ----

dw_store_context::dw_store_context(dw_store& store, const dw_row_list& rows, texts mode)
    : store_(store), rows_(rows), mode_(mode) {}

// `row` counts from 1 within the row list this context was given, `column` from 0: row 3 reads
// rows_[2]. Outside either range the answer is an empty value, not an error.
dw_value dw_store_context::column_value(int32_t row, int column) {
    const dw_table& cells = store_.rows_->cells;
    // Row 0 would pass the size test, and row - 1 would then index far outside the list, so it
    // needs a test of its own.
    if (row < 1 || size_t(row) > rows_.size() || column < 0 || column >= cells.column_count())
        return {};
    const uint32_t id = rows_[size_t(row - 1)];
    return mode_ == texts::views ? cells.value_view(id, column) : cells.value(id, column);
}

// nullopt means that the name is no column or computed field; an empty dw_value means that it is
// one but has nothing to give. A computed field is evaluated with this same context, so the names
// inside it come back here and read the same row list.
std::optional<dw_value> dw_store_context::named_value(int32_t row, const QString& name) {
    const dw_object* obj = store_.def_.object(name);
    if (!obj)
        return std::nullopt;
    if (obj->kind == u"column")
        return column_value(row, store_.def_.column_of_object(*obj));
    if (obj->kind != u"compute")
        return std::nullopt;
    // Computed fields may read each other; a loop ends at a fixed depth.
    if (store_.eval_depth_ > 32)
        return dw_value();
    QString error;
    const auto expr = store_.cached_expression(obj->properties.value(u"expression"), &error);
    if (!expr)
        return dw_value();
    // The depth is kept in the store, so nested contexts share it. Counted from 0, a field that
    // reads itself is evaluated at depths 0 to 32; the next read finds 33 and gets an empty value.
    // Each evaluation must lower it again.
    ++store_.eval_depth_;
    dw_value v = expr->evaluate(row, *this, &error);
    --store_.eval_depth_;
    return v;
}

int32_t dw_store_context::current_row() {
    return store_.current_row_;
}

int32_t dw_store_context::row_count() {
    return int32_t(rows_.size());
}

QString dw_store_context::describe(const QString& request) {
    return store_.Describe(request);
}

std::optional<dw_value> dw_store_context::call(const QString& name,
                                               const std::vector<dw_value>& args, int32_t row) {
    if (store_.view_)
        return store_.view_->call(name, args, row);
    return std::nullopt;
}

// ---- expressions ----

dw_value dw_store::Evaluate(const QString& expression, int32_t row, QString* error) {
    QString why;
    auto expr = cached_expression(expression, &why);
    if (!expr) {
        if (error)
            *error = why;
        return {};
    }
    dw_store_context ctx(*this, rows_->primary);
    return expr->evaluate(row, ctx, error);
}

const QString* dw_store::raw_property(const QString& object, const QString& property) const {
    if (object.compare(u"datawindow", Qt::CaseInsensitive) == 0) {
        // datawindow.detail.color is the colour of the detail band.
        const qsizetype dot = property.indexOf(u'.');
        // In "detail.color" the dot is at 6, giving band "detail" and property "color". If the
        // part before the dot names no band, the whole dotted name is looked up below.
        if (dot > 0)
            if (const dw_band* b = def_.band(QStringView(property).left(dot)))
                return b->properties.find(QStringView(property).mid(dot + 1));
        return def_.datawindow.find(property);
    }
    // An object hides a band of the same name, even for a property the object lacks.
    if (const dw_object* o = def_.object(object))
        return o->properties.find(property);
    if (const dw_band* b = def_.band(object))
        return b->properties.find(property);
    return nullptr;
}

QString dw_store::property_value(const QString& object, const QString& property, int32_t row) {
    const QString* raw = raw_property(object, property);
    if (!raw)
        return {};
    const qsizetype tab = raw->indexOf(u'\t');
    if (tab < 0)
        return *raw;
    // The property has the form default, tab, expression. One pair of matching quotes is taken off
    // the default: 'Total' becomes Total, while a lone quote is too short and stays.
    QString fallback = raw->left(tab);
    if (fallback.size() >= 2 && (fallback.startsWith(u'"') || fallback.startsWith(u'\'')) &&
        fallback.endsWith(fallback[0]))
        fallback = fallback.mid(1, fallback.size() - 2);
    QString error;
    auto expr = cached_expression(raw->mid(tab + 1), &error);
    if (!expr)
        return fallback;
    dw_store_context ctx(*this, rows_->primary);
    const dw_value v = expr->evaluate(row, ctx, &error);
    // An expression that reports an error or yields null shows the default, as one that cannot be
    // parsed does.
    if (!error.isEmpty() || dw_is_null(v))
        return fallback;
    return dw_value_text(v);
}

dw_value dw_store::object_value(const QString& name, int32_t row) {
    // Column indexes count from 0 but GetItem counts from 1. Names that are not table columns go
    // through the context, which also finds computed fields.
    const int c = def_.column_index(name);
    if (c >= 0)
        return GetItem(row, c + 1);
    dw_store_context ctx(*this, rows_->primary);
    const auto v = ctx.named_value(row, name);
    return v ? *v : dw_value();
}

QString dw_store::display_text(const QString& object, int32_t row) {
    const dw_object* obj = def_.object(object);
    if (!obj)
        return {};
    if (obj->kind == u"text" || obj->kind == u"button")
        return property_value(object, QStringLiteral("text"), row);
    if (obj->kind != u"column" && obj->kind != u"compute")
        return {};
    const dw_value value = object_value(object, row);
    if (obj->kind == u"column") {
        const int column = def_.column_of_object(*obj);
        // The object's own code table wins over the one of its table column.
        const QString* values = obj->properties.find(u"values");
        if (!values && column >= 0)
            values = def_.columns[column].properties.find(u"values");
        const auto flag = [obj](QStringView name) {
            return obj->properties.value(name).compare(u"yes", Qt::CaseInsensitive) == 0;
        };
        bool uses_code_table = flag(u"edit.codetable") || flag(u"editmask.codetable");
        for (const auto& a : obj->properties.attrs())
            if (a.name.startsWith(u"ddlb.", Qt::CaseInsensitive) ||
                a.name.startsWith(u"radiobuttons.", Qt::CaseInsensitive))
                uses_code_table = true;
        // The first entry whose data equals the value's text gives the display. Null, or a value
        // with no entry, falls through to the format below.
        if (values && uses_code_table && !dw_is_null(value)) {
            const QString data = dw_value_text(value);
            for (const auto& e : dw_parse_code_table(*values))
                if (e.data == data)
                    return e.display;
        }
    }
    return dw_format_value(value, property_value(object, QStringLiteral("format"), row));
}

}  // namespace tarnvik
