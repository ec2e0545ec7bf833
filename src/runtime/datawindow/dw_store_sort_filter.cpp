// Sort, filter and find of the list component's store.
#include "dw_store.h"

#include "dw_rows.h"
#include "dw_store_context.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>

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

namespace {

// One entry of a sort's row order: the row's place in the order the pass
// starts from, and its key.
struct keyed {
    uint64_t key;
    uint32_t at;
};

// A number's key as an unsigned integer in the same order, so that every key
// but a text compares as one integer.
uint64_t ordered_bits(int64_t v) {
    return uint64_t(v) ^ (uint64_t{1} << 63);
}

uint64_t ordered_bits(double d) {
    if (d == 0)
        d = 0;  // -0 and 0 are one key
    const auto bits = std::bit_cast<uint64_t>(d);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// The first four UTF-16 units of a text in lower-case-folded form: texts
// with different first units order by this alone.
uint64_t text_prefix(QStringView s) {
    uint64_t key = 0;
    for (qsizetype c = 0; c < 4; ++c)
        key = (key << 16) | (c < s.size() ? s[c].toCaseFolded().unicode() : 0u);
    return key;
}

// Texts order without regard to letter case, then with it, so that the
// order is total (as dw_compare orders them).
int compare_texts(QStringView a, QStringView b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c : a.compare(b, Qt::CaseSensitive);
}

// One stable pass of a sort by one key: `order` (positions of rows) becomes
// ordered by the key, rows with equal keys keeping their order. Null rows
// come first, or last when descending, since a descending sort reverses the
// whole ascending order. `key_of(position)` gives a row's key or nothing for
// null; `tie(a, b)` orders two rows whose keys are equal before their places
// decide (0 when they are equal).
template <class Key, class Tie>
void sort_pass(std::vector<uint32_t>& order, bool descending, Key key_of, Tie tie) {
    std::vector<keyed> rows;
    std::vector<uint32_t> nulls;
    rows.reserve(order.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        if (const std::optional<uint64_t> k = key_of(order[i]))
            rows.push_back({*k, i});
        else
            nulls.push_back(order[i]);
    }
    const auto before = [&](const keyed& a, const keyed& b) {
        if (a.key != b.key)
            return descending ? a.key > b.key : a.key < b.key;
        if (const int c = tie(order[a.at], order[b.at]); c != 0)
            return descending ? c > 0 : c < 0;
        return a.at < b.at;
    };
    // A list already in this order (a sort repeated, a list assigned in
    // order) needs only the check; one in the opposite order with no equal
    // keys (a list of numbers turned round) only turning round.
    bool in_order = true, reversed = true;
    for (size_t i = 1; i < rows.size() && (in_order || reversed); ++i) {
        const bool after = before(rows[i - 1], rows[i]);
        in_order = in_order && after;
        reversed = reversed && !after;
    }
    if (in_order && nulls.empty())
        return;
    if (reversed && !in_order)
        std::reverse(rows.begin(), rows.end());
    else if (!in_order)
        std::sort(rows.begin(), rows.end(), before);  // places break ties: a stable order
    std::vector<uint32_t> sorted;
    sorted.reserve(order.size());
    if (!descending)
        sorted.insert(sorted.end(), nulls.begin(), nulls.end());
    for (const keyed& r : rows)
        sorted.push_back(order[r.at]);
    if (descending)
        sorted.insert(sorted.end(), nulls.begin(), nulls.end());
    order = std::move(sorted);
}

}  // namespace

int32_t dw_store::Sort() {
    auto& primary = rows_->primary;
    const size_t n = primary.size();
    if (sort_.empty() || n < 2) {
        emit sorted();
        return 1;
    }
    const dw_table& cells = rows_->cells;
    // Keys that are expressions are evaluated for every row before any row
    // moves, so that an error leaves the order as it was.
    std::vector<std::vector<dw_value>> computed(sort_.size());
    dw_store_context ctx(*this, primary, dw_store_context::texts::views);
    for (size_t k = 0; k < sort_.size(); ++k) {
        if (sort_[k].column >= 0)
            continue;
        computed[k].resize(n);
        for (size_t i = 0; i < n; ++i) {
            QString error;
            computed[k][i] = sort_[k].expression->evaluate(int32_t(i + 1), ctx, &error);
            if (!error.isEmpty())
                return -1;
        }
    }
    // One stable pass per key, the last key first: each pass keeps the order
    // of the passes before it among rows it finds equal.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const auto no_tie = [](uint32_t, uint32_t) { return 0; };
    for (size_t k = sort_.size(); k-- > 0;) {
        const sort_key& key = sort_[k];
        const bool desc = key.descending;
        if (key.column < 0) {
            const auto& values = computed[k];
            sort_pass(
                order, desc, [](uint32_t) -> std::optional<uint64_t> { return 0; },
                [&values](uint32_t a, uint32_t b) { return dw_compare(values[a], values[b]); });
            continue;
        }
        const int c = key.column;
        const auto id = [&primary](uint32_t at) { return primary[at]; };
        const auto typed = [&](auto read) {
            return [&cells, c, id, read](uint32_t at) -> std::optional<uint64_t> {
                const uint32_t row = id(at);
                if (cells.is_null(row, c))
                    return std::nullopt;
                return read(row);
            };
        };
        switch (cells.type(c)) {
            case dw_type::string:
                sort_pass(order, desc,
                          typed([&](uint32_t row) { return text_prefix(cells.text(row, c)); }),
                          [&](uint32_t a, uint32_t b) {
                              return compare_texts(cells.text(id(a), c), cells.text(id(b), c));
                          });
                break;
            case dw_type::long_:
            case dw_type::ulong:
                sort_pass(order, desc,
                          typed([&](uint32_t row) { return ordered_bits(cells.integer(row, c)); }),
                          no_tie);
                break;
            case dw_type::number:
            case dw_type::decimal:
                sort_pass(order, desc,
                          typed([&](uint32_t row) { return ordered_bits(cells.number(row, c)); }),
                          no_tie);
                break;
            case dw_type::date:
            case dw_type::datetime:
            case dw_type::time:
                sort_pass(
                    order, desc, typed([&](uint32_t row) {
                        const dw_value v = cells.value_view(row, c);
                        if (const auto* d = std::get_if<QDate>(&v))
                            return ordered_bits(int64_t(d->toJulianDay()));
                        if (const auto* t = std::get_if<QTime>(&v))
                            return ordered_bits(int64_t(t->msecsSinceStartOfDay()));
                        return ordered_bits(int64_t(std::get<QDateTime>(v).toMSecsSinceEpoch()));
                    }),
                    no_tie);
                break;
        }
    }
    dw_row_list sorted_rows(n);
    for (size_t i = 0; i < n; ++i)
        sorted_rows[i] = primary[order[i]];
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
    const dw_row_list all = r.in_list_order();
    std::vector<char> keep(all.size(), 1);
    if (filter_) {
        dw_store_context ctx(*this, all, dw_store_context::texts::views);
        for (size_t i = 0; i < all.size(); ++i) {
            QString error;
            const dw_value v = filter_->evaluate(int32_t(i + 1), ctx, &error);
            if (!error.isEmpty())
                return -1;
            keep[i] = truthy(v);
        }
    }
    r.primary.clear();
    r.filtered.clear();
    for (size_t i = 0; i < all.size(); ++i)
        (keep[i] ? r.primary : r.filtered).push_back(all[i]);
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
    dw_store_context ctx(*this, rows_->primary, dw_store_context::texts::views);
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
