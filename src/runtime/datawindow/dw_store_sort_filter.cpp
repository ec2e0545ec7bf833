// Sort, filter and find of the list component's store.
#include "dw_store.h"

#include "dw_rows.h"
#include "dw_store_context.h"

#include <algorithm>
#include <numeric>

namespace tarnvik {

namespace {

bool truthy(const dw_value& v) {
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&v))
        return *d != 0;
    return false;
}

}  // namespace

QStringList split_sort_entries(const QString& text) {
    QStringList entries;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if (c == u',' && depth == 0) {
            entries << current;
            current.clear();
            continue;
        }
        current += c;
    }
    entries << current;
    return entries;
}

dw_sort_entry split_sort_entry(const QString& entry) {
    const QString trimmed = entry.trimmed();
    const qsizetype blank = trimmed.lastIndexOf(u' ');
    if (blank > 0) {
        const QString dir = trimmed.mid(blank + 1);
        const bool asc = dir.compare(u"a", Qt::CaseInsensitive) == 0 ||
                         dir.compare(u"asc", Qt::CaseInsensitive) == 0;
        const bool desc = dir.compare(u"d", Qt::CaseInsensitive) == 0 ||
                          dir.compare(u"desc", Qt::CaseInsensitive) == 0;
        if (asc || desc)
            return {trimmed.left(blank).trimmed(), desc};
    }
    return {trimmed, false};
}

// ---- sort ----

int32_t dw_store::SetSort(const std::optional<QString>& criteria) {
    QString text;
    if (!criteria) {
        dw_dialog_provider* d = dialogs();
        if (!d)
            return -1;
        const auto chosen = d->ask_sort(*this);
        if (!chosen)
            return -1;
        text = *chosen;
    } else {
        text = *criteria;
    }
    std::vector<sort_key> keys;
    const QStringList entries = split_sort_entries(text);
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty()) {
            if (entries.size() == 1)
                break;
            return -1;
        }
        sort_key key;
        const dw_sort_entry parsed = split_sort_entry(entry);
        const QString& name = parsed.text;
        key.descending = parsed.descending;
        key.column = def_.column_index(name);
        if (key.column >= 0) {
            key.text = def_.columns[key.column].name;
        } else {
            // An expression over columns and computed fields ("upper(name)").
            QString why;
            auto expr = cached_expression(name, &why);
            if (!expr)
                return -1;
            const QStringList free = expr->free_names();
            for (const QString& n : free) {
                const dw_object* obj = def_.object(n);
                if (!obj || (obj->kind != u"compute" && obj->kind != u"column"))
                    return -1;
            }
            key.expression = expr;
            key.text = name;
        }
        keys.push_back(std::move(key));
    }
    sort_ = std::move(keys);
    return 1;
}

QString dw_store::sort_criteria() const {
    if (sort_.empty())
        return QStringLiteral("?");
    QStringList parts;
    for (const auto& k : sort_)
        parts << k.text + (k.descending ? QStringLiteral(" D") : QStringLiteral(" A"));
    return parts.join(QStringLiteral(", "));
}

int32_t dw_store::Sort() {
    auto& primary = rows_->primary;
    const size_t n = primary.size();
    if (sort_.empty() || n < 2) {
        emit sorted();
        return 1;
    }
    // Keys are read once per row into typed arrays, then compared.
    struct prepared {
        enum { text, number, other } kind;
        bool descending;
        std::vector<QString> folded;
        std::vector<uint64_t> prefix;  // the first four folded characters, for a quick first test
        std::vector<char> unfolded;    // letter case makes the text differ from its folded form
        std::vector<const QString*> texts;
        std::vector<double> numbers;
        std::vector<char> nulls;
        std::vector<dw_value> values;
    };
    std::vector<prepared> keys;
    dw_store_context ctx(*this, primary);
    for (const auto& k : sort_) {
        prepared p;
        p.descending = k.descending;
        p.nulls.resize(n);
        const dw_type type = k.column >= 0 ? def_.columns[k.column].type.type : dw_type::string;
        if (k.column >= 0 && type == dw_type::string) {
            p.kind = prepared::text;
            p.folded.resize(n);
            p.prefix.resize(n);
            p.unfolded.resize(n);
            p.texts.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const auto* s = std::get_if<QString>(&primary[i]->values[k.column]);
                p.nulls[i] = s == nullptr;
                p.texts[i] = s;
                if (!s)
                    continue;
                p.folded[i] = s->toCaseFolded();
                p.unfolded[i] = p.folded[i] != *s;
                uint64_t key = 0;
                for (qsizetype c = 0; c < 4; ++c)
                    key = (key << 16) | (c < p.folded[i].size() ? p.folded[i][c].unicode() : 0u);
                p.prefix[i] = key;
            }
        } else if (k.column >= 0 && (type == dw_type::long_ || type == dw_type::ulong ||
                                     type == dw_type::number || type == dw_type::decimal)) {
            p.kind = prepared::number;
            p.numbers.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const dw_value& v = primary[i]->values[k.column];
                if (const auto* x = std::get_if<int64_t>(&v))
                    p.numbers[i] = double(*x);
                else if (const auto* d = std::get_if<double>(&v))
                    p.numbers[i] = *d;
                else
                    p.nulls[i] = 1;
            }
        } else {
            p.kind = prepared::other;
            p.values.resize(n);
            for (size_t i = 0; i < n; ++i) {
                if (k.column >= 0) {
                    p.values[i] = primary[i]->values[k.column];
                } else {
                    QString error;
                    p.values[i] = k.expression->evaluate(int32_t(i + 1), ctx, &error);
                    if (!error.isEmpty())
                        return -1;
                }
            }
        }
        keys.push_back(std::move(p));
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
        for (const auto& k : keys) {
            int c = 0;
            if (k.kind == prepared::other) {
                c = dw_compare(k.values[a], k.values[b]);
            } else if (k.nulls[a] || k.nulls[b]) {
                c = int(!k.nulls[a]) - int(!k.nulls[b]);
            } else if (k.kind == prepared::text) {
                if (k.prefix[a] != k.prefix[b])
                    return (k.prefix[a] < k.prefix[b]) != k.descending;
                // Equal first characters: texts of up to four are then equal.
                if (k.folded[a].size() > 4 || k.folded[b].size() > 4)
                    c = k.folded[a].compare(k.folded[b]);
                if (c == 0 && (k.unfolded[a] || k.unfolded[b]))
                    c = k.texts[a]->compare(*k.texts[b]);
            } else {
                c = k.numbers[a] < k.numbers[b] ? -1 : (k.numbers[a] > k.numbers[b] ? 1 : 0);
            }
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    dw_row_list sorted_rows;
    sorted_rows.reserve(n);
    for (uint32_t i : order)
        sorted_rows.push_back(std::move(primary[i]));
    primary = std::move(sorted_rows);
    rows_->renumber_after_sort();
    notify_rows_reset();
    emit sorted();
    return 1;
}

// ---- filter and find ----

QString dw_store::check_filter(const QString& expression) const {
    if (expression.trimmed().isEmpty())
        return {};
    QString why;
    auto expr = dw_expression::parse(
        expression, [this](const QString& n) { return resolve_column(n); }, &why);
    if (!expr)
        return why;
    const QStringList free = expr->free_names();
    for (const QString& n : free) {
        const dw_object* obj = def_.object(n);
        if (!obj || (obj->kind != u"compute" && obj->kind != u"column"))
            return QStringLiteral("Unknown column \"%1\"").arg(n);
    }
    std::vector<dw_column_type> types;
    for (const auto& c : def_.columns)
        types.push_back(c.type);
    return expr->check_types(types);
}

int32_t dw_store::SetFilter(const std::optional<QString>& expression) {
    QString text;
    if (!expression) {
        dw_dialog_provider* d = dialogs();
        if (!d)
            return -1;
        const auto chosen = d->ask_filter(*this);
        if (!chosen)
            return -1;
        text = *chosen;
    } else {
        text = *expression;
    }
    if (!check_filter(text).isEmpty())
        return -1;
    if (text.trimmed().isEmpty()) {
        filter_.reset();
        filter_text_.clear();
        return 1;
    }
    QString why;
    auto expr = cached_expression(text, &why);
    if (!expr)
        return -1;
    filter_ = expr;
    filter_text_ = text;
    return 1;
}

int32_t dw_store::Filter() {
    dw_rows& r = *rows_;
    // Every row in list order; the filter decides where each goes. Nothing
    // moves until every row has been evaluated, so an error leaves the list
    // as it was.
    const std::vector<dw_row*> all = r.in_list_order();
    std::vector<char> keep(all.size(), 1);
    if (filter_) {
        dw_store_context ctx(*this, all);
        for (size_t i = 0; i < all.size(); ++i) {
            QString error;
            const dw_value v = filter_->evaluate(int32_t(i + 1), ctx, &error);
            if (!error.isEmpty())
                return -1;
            keep[i] = truthy(v);
        }
    }
    for (auto& row : r.primary)
        (void)row.release();
    for (auto& row : r.filtered)
        (void)row.release();
    r.primary.clear();
    r.filtered.clear();
    for (size_t i = 0; i < all.size(); ++i)
        (keep[i] ? r.primary : r.filtered).emplace_back(all[i]);
    notify_rows_reset();
    emit filtered();
    return 1;
}

int32_t dw_store::Find(const QString& expression, int32_t start, int32_t end) {
    QString why;
    auto expr = cached_expression(expression, &why);
    if (!expr)
        return -1;
    const int32_t n = RowCount();
    if (n == 0)
        return 0;
    start = std::clamp(start, 1, n);
    end = std::clamp(end, 1, n);
    const int step = start <= end ? 1 : -1;
    dw_store_context ctx(*this, rows_->primary);
    for (int32_t row = start;; row += step) {
        QString error;
        const dw_value v = expr->evaluate(row, ctx, &error);
        if (!error.isEmpty())
            return -1;
        if (truthy(v))
            return row;
        if (row == end)
            break;
    }
    return 0;
}

}  // namespace tarnvik
