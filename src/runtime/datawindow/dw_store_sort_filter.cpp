// Sort, filter and find of the list component's store.
#include "dw_store.h"

#include "dw_rows.h"
#include "dw_counting_sort.h"
#include "dw_store_context.h"

#include "base/heap_memory.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <utility>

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

// One criterion of a sort, read once for every row (by its place in the
// order before the sort): a key that compares as an integer (numbers, dates,
// times), a text, or any value (an expression).
//
// A text is ordered as dw_compare orders it: first by its characters folded
// to lower case, compared unit by unit as the case-insensitive compare of
// QString does (a pair of surrogates folds as one character, which counts
// at its second unit), a text before a longer one it begins; then, where the
// folded texts are equal, by its units as they are. The folded text is kept
// as codes of 16 bits in the same order: a folded unit below 0xF000 is one
// code (itself plus one, so that NUL is a code and no code is zero), a
// higher one two codes (0xF001 and up, then its low bits). Codes compare as
// the folded units do, a text's codes end where its folded units end, and a
// zero past the end orders a text before the longer ones it begins.
struct sort_column {
    enum { ordered, text, value } kind = ordered;
    bool descending = false;
    std::vector<uint64_t> bits;   // ordered: the key; text: its first four codes
    std::vector<uint64_t> bits2;  // text: its next four codes
    std::vector<char> nulls;
    bool any_null = false;
    // Texts: folded once, all in one buffer of codes, and as they are.
    std::vector<char16_t> folded;
    std::vector<std::pair<uint32_t, uint32_t>> folded_at;  // offset, length in codes
    std::vector<QStringView> texts;
    std::vector<char> cased;  // the text differs from its folded form
    std::vector<dw_value> values;

    // Two rows in ascending order: null first; texts as dw_compare orders
    // them.
    int compare(uint32_t a, uint32_t b) const {
        if (kind == value)
            return dw_compare(values[a], values[b]);
        if (any_null && (nulls[a] || nulls[b]))
            return int(!nulls[a]) - int(!nulls[b]);
        if (bits[a] != bits[b])
            return bits[a] < bits[b] ? -1 : 1;
        if (kind == ordered)
            return 0;
        if (bits2[a] != bits2[b])
            return bits2[a] < bits2[b] ? -1 : 1;
        // Texts of up to eight codes are equal when their prefixes are.
        if (folded_at[a].second > 8 || folded_at[b].second > 8) {
            // Codes compare one by one as numbers, as QStringView's
            // case-sensitive compare does.
            const auto fold = [this](uint32_t i) {
                return QStringView(folded.data() + folded_at[i].first,
                                   qsizetype(folded_at[i].second));
            };
            if (const int c = fold(a).compare(fold(b)); c != 0)
                return c;
        }
        return cased[a] || cased[b] ? texts[a].compare(texts[b]) : 0;
    }
};

// A text's folded codes (see sort_column) written at `out`, at most two a
// unit; the end of them. `cased` is set when a character folds to another.
char16_t* fold_text(QStringView s, char16_t* out, char& cased) {
    const char16_t* const units = s.utf16();
    bool any_cased = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {  // ASCII without a call
            const char16_t folded = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
            any_cased |= folded != u;
            *out++ = char16_t(folded + 1);
            continue;
        }
        const char32_t c = QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(units[i - 1])
                               ? QChar::surrogateToUcs4(units[i - 1], u)
                               : char32_t(u);
        const char32_t folded = QChar::toCaseFolded(c);
        any_cased |= folded != c;
        if (folded < 0xF000) {
            *out++ = char16_t(folded + 1);
        } else {
            *out++ = char16_t(0xF001 + ((folded - 0xF000) >> 16));
            *out++ = char16_t((folded - 0xF000) & 0xFFFF);
        }
    }
    cased = any_cased;
    return out;
}

void read_texts(sort_column& k, const dw_table& cells, const dw_row_list& rows, int c) {
    const size_t n = rows.size();
    k.kind = sort_column::text;
    resize_in_large_pages(k.texts, n);
    resize_in_large_pages(k.bits, n);
    resize_in_large_pages(k.bits2, n);
    resize_in_large_pages(k.folded_at, n);
    resize_in_large_pages(k.cased, n);
    size_t total = 0, longest = 0;
    dw_interrupt_ticker ticker;
    for (size_t i = 0; i < n; ++i) {
        ticker.tick();
        if (!k.nulls[i]) {
            k.texts[i] = cells.text(rows[i], c);
            total += size_t(k.texts[i].size());
            longest = std::max(longest, size_t(k.texts[i].size()));
        }
    }
    // A code a unit, as most texts need, and room for one text of two codes
    // a unit; the buffer grows only when texts before it needed more.
    k.folded.resize(total + longest);
    size_t used = 0;
    for (size_t i = 0; i < n; ++i) {
        ticker.tick();
        const QStringView s = k.texts[i];
        if (used + 2 * size_t(s.size()) > k.folded.size())
            k.folded.resize(std::max(2 * k.folded.size(), used + 2 * size_t(s.size())));
        char16_t* const begin = k.folded.data() + used;
        char16_t* const end = fold_text(s, begin, k.cased[i]);
        const auto length = size_t(end - begin);
        k.folded_at[i] = {uint32_t(used), uint32_t(length)};
        used += length;
        // The first eight codes as two integers, padded with zeros.
        uint64_t prefix[2] = {0, 0};
        for (size_t j = 0; j < 8 && j < length; ++j)
            prefix[j / 4] |= uint64_t(begin[j]) << (48 - 16 * (j % 4));
        k.bits[i] = prefix[0];
        k.bits2[i] = prefix[1];
    }
}

// A sort's entry: a row's place in the order before the sort and its first
// two keys where they compare as integers (or a text key's first eight
// codes), so that most comparisons read only the entries.
struct sort_entry {
    uint64_t first;
    uint64_t second;
    uint32_t at;
};

// The entry of a sort whose first key is an integer key and whose second
// (if any) is read from the keys: narrower, so that a stable sort of many
// rows moves less.
struct narrow_sort_entry {
    uint64_t first;
    uint32_t at;
};

// The primary rows in the order of `entries` (their places before the
// sort).
template <class Entry>
void take_order(dw_row_list& primary, const std::vector<Entry>& entries) {
    dw_row_list sorted_rows;
    reserve_in_large_pages(sorted_rows, entries.size());
    for (const Entry& e : entries)
        sorted_rows.push_back(primary[e.at]);
    primary = std::move(sorted_rows);
}

// A cell of a number, date or time column (not null) as an ordered integer.
uint64_t ordered_cell(const dw_table& cells, uint32_t id, int c) {
    switch (cells.type(c)) {
        case dw_type::long_:
        case dw_type::ulong:
            return ordered_bits(cells.integer(id, c));
        case dw_type::number:
        case dw_type::decimal:
            return ordered_bits(cells.number(id, c));
        default: {
            const dw_value v = cells.value_view(id, c);
            if (const auto* d = std::get_if<QDate>(&v))
                return ordered_bits(int64_t(d->toJulianDay()));
            if (const auto* t = std::get_if<QTime>(&v))
                return ordered_bits(int64_t(t->msecsSinceStartOfDay()));
            if (const auto* dt = std::get_if<QDateTime>(&v))
                return ordered_bits(int64_t(dt->toMSecsSinceEpoch()));
            return 0;
        }
    }
}

// Rows by one column of numbers, dates or times, with a stable sort of
// entries that carry the key: nulls first, or last when descending.
void sort_by_one_cell(dw_row_list& primary, const dw_table& cells, int c, bool descending) {
    const size_t n = primary.size();
    std::vector<narrow_sort_entry> rows, nulls;
    reserve_in_large_pages(rows, n);
    for (uint32_t i = 0; i < n; ++i) {
        if (cells.is_null(primary[i], c))
            nulls.push_back({0, i});
        else
            rows.push_back({ordered_cell(cells, primary[i], c), i});
    }
    const auto before = [descending](const narrow_sort_entry& a, const narrow_sort_entry& b) {
        return descending ? a.first > b.first : a.first < b.first;
    };
    // A list already in order (a sort repeated) needs only the check.
    if (!dw_is_sorted_in_runs(rows.begin(), rows.end(), before) &&
        !dw_interruptible_counting_sort(
            rows, [](const narrow_sort_entry& e) { return e.first; }, descending))
        dw_interruptible_stable_sort(rows.begin(), rows.end(), before);
    rows.insert(descending ? rows.end() : rows.begin(), nulls.begin(), nulls.end());
    take_order(primary, rows);
}

// Rows by two columns of numbers, dates or times without nulls (blocks by
// their owner, then by number): entries that carry both keys, places
// breaking ties so that an unstable sort gives the stable order. False,
// and nothing done, when either column holds a null.
bool sort_by_two_cells(dw_row_list& primary, const dw_table& cells, int c1, bool desc1, int c2,
                       bool desc2) {
    const size_t n = primary.size();
    for (uint32_t id : primary)
        if (cells.is_null(id, c1) || cells.is_null(id, c2))
            return false;
    std::vector<sort_entry> rows;
    reserve_in_large_pages(rows, n);
    for (uint32_t i = 0; i < n; ++i)
        rows.push_back(
            {ordered_cell(cells, primary[i], c1), ordered_cell(cells, primary[i], c2), i});
    const auto before = [desc1, desc2](const sort_entry& a, const sort_entry& b) {
        if (a.first != b.first)
            return desc1 ? a.first > b.first : a.first < b.first;
        if (a.second != b.second)
            return desc2 ? a.second > b.second : a.second < b.second;
        return a.at < b.at;
    };
    if (!dw_is_sorted_in_runs(rows.begin(), rows.end(), before))
        dw_interruptible_sort(rows.begin(), rows.end(), before);
    take_order(primary, rows);
    return true;
}

// Rows by one integer key carried in the entries and the other keys read
// from their columns, with a stable sort.
void sort_narrow(dw_row_list& primary, const std::vector<sort_column>& keys) {
    const size_t n = primary.size();
    const sort_column& first = keys.front();
    std::vector<narrow_sort_entry> rows, nulls;
    reserve_in_large_pages(rows, n);
    for (uint32_t i = 0; i < n; ++i)
        (first.any_null && first.nulls[i] ? nulls : rows).push_back({first.bits[i], i});
    const auto before = [&](const narrow_sort_entry& a, const narrow_sort_entry& b) {
        if (a.first != b.first)
            return first.descending ? a.first > b.first : a.first < b.first;
        for (size_t k = 1; k < keys.size(); ++k)
            if (const int c = keys[k].compare(a.at, b.at); c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        return false;
    };
    // A list already in order (a sort repeated) needs only the check.
    const auto order = [&](std::vector<narrow_sort_entry>& list) {
        if (!dw_is_sorted_in_runs(list.begin(), list.end(), before))
            dw_interruptible_stable_sort(list.begin(), list.end(), before);
    };
    order(rows);
    order(nulls);
    rows.insert(first.descending ? rows.end() : rows.begin(), nulls.begin(), nulls.end());
    take_order(primary, rows);
}

// Rows by entries that carry the first key and what decides between equal
// first keys (the second integer key, or a text's next codes), places
// breaking ties so that an unstable sort gives the stable order.
void sort_wide(dw_row_list& primary, const std::vector<sort_column>& keys, bool second_inline) {
    const size_t n = primary.size();
    const sort_column& first = keys.front();
    const bool first_inline = first.kind == sort_column::ordered;
    const bool first_text = first.kind == sort_column::text;
    std::vector<sort_entry> rows, nulls;
    reserve_in_large_pages(rows, n);
    for (uint32_t i = 0; i < n; ++i) {
        const sort_entry e{first.kind == sort_column::value ? 0 : first.bits[i],
                           second_inline ? keys[1].bits[i] : (first_text ? first.bits2[i] : 0), i};
        (first.kind != sort_column::value && first.any_null && first.nulls[i] ? nulls : rows)
            .push_back(e);
    }
    const auto before = [&](const sort_entry& a, const sort_entry& b) {
        size_t k = 0;
        if (first_inline) {
            if (a.first != b.first)
                return first.descending ? a.first > b.first : a.first < b.first;
            k = 1;
            if (second_inline) {
                const sort_column& second = keys[1];
                if (a.second != b.second)
                    return second.descending ? a.second > b.second : a.second < b.second;
                if (second.kind == sort_column::ordered)
                    k = 2;
            }
        } else if (first_text) {
            // The first eight codes decide most comparisons of texts.
            if (a.first != b.first)
                return first.descending ? a.first > b.first : a.first < b.first;
            if (a.second != b.second)
                return first.descending ? a.second > b.second : a.second < b.second;
        }
        for (; k < keys.size(); ++k)
            if (const int c = keys[k].compare(a.at, b.at); c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        return a.at < b.at;
    };
    // Places break ties, so an unstable sort gives the stable order. A list
    // already in order (a sort repeated) needs only the check; one in the
    // opposite order with no equal keys only turning round.
    dw_interrupt_ticker ticker;
    const auto order_entries = [&](std::vector<sort_entry>& list) {
        bool in_order = true, reversed = true;
        for (size_t i = 1; i < list.size() && (in_order || reversed); ++i) {
            ticker.tick();
            const bool after = before(list[i - 1], list[i]);
            in_order = in_order && after;
            reversed = reversed && !after;
        }
        if (in_order)
            return;
        if (reversed)
            std::reverse(list.begin(), list.end());
        else
            dw_interruptible_sort(list.begin(), list.end(), before);
    };
    order_entries(rows);
    order_entries(nulls);
    if (first.descending)
        rows.insert(rows.end(), nulls.begin(), nulls.end());
    else
        rows.insert(rows.begin(), nulls.begin(), nulls.end());
    take_order(primary, rows);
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
    // One or two columns of numbers, dates or times (a list sorted by its
    // blocks, by their owners): the keys go straight into the entries.
    const auto numbers = [&](const sort_key& k) {
        return k.column >= 0 && cells.type(k.column) != dw_type::string;
    };
    bool done = false;
    if (sort_.size() == 1 && numbers(sort_[0])) {
        sort_by_one_cell(primary, cells, sort_[0].column, sort_[0].descending);
        done = true;
    } else if (sort_.size() == 2 && numbers(sort_[0]) && numbers(sort_[1])) {
        done = sort_by_two_cells(primary, cells, sort_[0].column, sort_[0].descending,
                                 sort_[1].column, sort_[1].descending);
    }
    if (done) {
        rows_->renumber_after_sort();
        notify_rows_reset();
        emit sorted();
        return 1;
    }
    // Every key is read for every row before any row moves, so that an
    // expression's error leaves the order as it was.
    std::vector<sort_column> keys(sort_.size());
    dw_store_context ctx(*this, primary, dw_store_context::texts::views);
    for (size_t k = 0; k < sort_.size(); ++k) {
        sort_column& key = keys[k];
        key.descending = sort_[k].descending;
        const int c = sort_[k].column;
        if (c < 0) {
            key.kind = sort_column::value;
            resize_in_large_pages(key.values, n);
            for (size_t i = 0; i < n; ++i) {
                QString error;
                key.values[i] = sort_[k].expression->evaluate(int32_t(i + 1), ctx, &error);
                if (!error.isEmpty())
                    return -1;
            }
            continue;
        }
        resize_in_large_pages(key.nulls, n);
        for (size_t i = 0; i < n; ++i)
            key.any_null |= (key.nulls[i] = cells.is_null(primary[i], c));
        const dw_type type = cells.type(c);
        if (type == dw_type::string) {
            read_texts(key, cells, primary, c);
            continue;
        }
        resize_in_large_pages(key.bits, n);
        dw_interrupt_ticker ticker;
        for (size_t i = 0; i < n; ++i) {
            ticker.tick();
            if (!key.nulls[i])
                key.bits[i] = ordered_cell(cells, primary[i], c);
        }
    }

    // The first key's null rows stand apart (first, or last when the key is
    // descending, since a descending key reverses its whole ascending
    // order); the entries carry the first key, and the second one too when
    // the first is an integer key and the second an integer key or a text
    // without nulls.
    const sort_column& first = keys.front();
    const bool first_inline = first.kind == sort_column::ordered;
    const bool second_inline =
        first_inline && keys.size() > 1 && keys[1].kind != sort_column::value && !keys[1].any_null;
    if (first_inline && !second_inline) {
        sort_narrow(primary, keys);
    } else {
        sort_wide(primary, keys, second_inline);
    }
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
