#include "dw_store.h"

#include "dw_format.h"
#include "dw_rows.h"
#include "dw_store_context.h"
#include "resources.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

namespace tarnvik {

namespace {

dw_dialog_provider* g_default_dialogs = nullptr;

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

// ---- dw_rows ----

void dw_rows::renumber_after_sort() {
    int64_t k = 0;
    for (auto& r : primary)
        r->key = (k += gap);
    for (auto& r : filtered)
        r->key = (k += gap);
    next_key = k;
}

dw_rows::key_run dw_rows::keys_before(const dw_row_list& list, size_t at, size_t count) {
    const auto n = int64_t(count);
    if (at >= list.size()) {
        const key_run run{next_key + gap, gap};
        next_key += n * gap;
        return run;
    }
    const int64_t hi = list[at]->key;
    // The row right before list[at] in the merged order: the one before it
    // in its own list, or the last row of the other list with a lower key.
    std::optional<int64_t> lo;
    if (at > 0)
        lo = list[at - 1]->key;
    const dw_row_list& other = &list == &primary ? filtered : primary;
    const auto after = std::lower_bound(other.begin(), other.end(), hi,
                                        [](const auto& r, int64_t key) { return r->key < key; });
    if (after != other.begin()) {
        const int64_t other_key = (*std::prev(after))->key;
        lo = lo ? std::max(*lo, other_key) : other_key;
    }
    if (!lo)  // nothing before: room below
        return {hi - n * gap, gap};
    if (hi - *lo > n) {
        const int64_t step = (hi - *lo) / (n + 1);
        return {*lo + step, step};
    }
    return renumber_with_room(list[at].get(), count);
}

std::vector<dw_row*> dw_rows::in_list_order() const {
    std::vector<dw_row*> all;
    all.reserve(primary.size() + filtered.size());
    auto p = primary.begin();
    auto f = filtered.begin();
    while (p != primary.end() || f != filtered.end()) {
        const bool from_primary =
            f == filtered.end() || (p != primary.end() && (*p)->key <= (*f)->key);
        all.push_back(from_primary ? (p++)->get() : (f++)->get());
    }
    return all;
}

dw_rows::key_run dw_rows::renumber_with_room(const dw_row* row, size_t count) {
    int64_t k = 0;
    key_run run{0, gap};
    for (dw_row* r : in_list_order()) {
        if (r == row) {
            run.first = k + gap;
            k += int64_t(count) * gap;
        }
        r->key = (k += gap);
    }
    next_key = k;
    return run;
}

// ---- the evaluation context ----

dw_store_context::dw_store_context(dw_store& store, const dw_row_list& rows)
    : store_(store), list_(&rows) {}

dw_store_context::dw_store_context(dw_store& store, const std::vector<dw_row*>& rows)
    : store_(store), pointers_(&rows) {}

const dw_row* dw_store_context::row_at(int32_t row) const {
    if (row < 1)
        return nullptr;
    if (list_)
        return size_t(row) <= list_->size() ? (*list_)[row - 1].get() : nullptr;
    return size_t(row) <= pointers_->size() ? (*pointers_)[row - 1] : nullptr;
}

dw_value dw_store_context::column_value(int32_t row, int column) {
    const dw_row* r = row_at(row);
    if (!r)
        return {};
    return column >= 0 && size_t(column) < r->values.size() ? r->values[column] : dw_value();
}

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
    ++store_.eval_depth_;
    dw_value v = expr->evaluate(row, *this, &error);
    --store_.eval_depth_;
    return v;
}

int32_t dw_store_context::current_row() {
    return store_.current_row_;
}

int32_t dw_store_context::row_count() {
    return int32_t(list_ ? list_->size() : pointers_->size());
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

// ---- construction and definition ----

dw_store::dw_store(QObject* parent) : QObject(parent), rows_(std::make_shared<dw_rows>()) {
    rows_->users.push_back(this);
    rows_->owner = this;
}

dw_store::~dw_store() {
    auto& users = rows_->users;
    users.erase(std::remove(users.begin(), users.end(), QPointer<dw_store>(this)), users.end());
}

void dw_store::set_default_dialog_provider(dw_dialog_provider* provider) {
    g_default_dialogs = provider;
}

dw_dialog_provider* dw_store::dialogs() const {
    return dialogs_ ? dialogs_ : g_default_dialogs;
}

void dw_store::install_definition(dw_definition def) {
    // A new definition has rows of its own again.
    if (rows_->users.size() > 1)
        ShareDataOff();
    def_ = std::move(def);
    expressions_.clear();
    children_.clear();
    sort_.clear();
    filter_.reset();
    filter_text_.clear();
    rows_->primary.clear();
    rows_->filtered.clear();
    rows_->deleted.clear();
    current_row_ = 0;
    current_column_ = 0;
    // A definition may bring its own sort criteria.
    if (const QString* sort = def_.table.find(u"sort"); sort && !sort->trimmed().isEmpty()) {
        const auto keep = sort_;
        if (SetSort(*sort) != 1)
            sort_ = keep;
    }
    emit definition_reset();
    emit rows_reset();
}

int32_t dw_store::Create(const QString& syntax, QString* error) {
    QString why;
    auto def = dw_definition::parse(syntax, &why);
    if (!def) {
        if (error)
            *error = why;
        return -1;
    }
    if (error)
        error->clear();
    data_object_.clear();
    install_definition(std::move(*def));
    return 1;
}

int32_t dw_store::SetDataObject(const QString& name) {
    if (name.isEmpty()) {
        install_definition(dw_definition{});
        data_object_.clear();
        return 1;
    }
    const bool is_path = name.contains(u'/') || name.contains(u'\\') ||
                         name.endsWith(u".psr", Qt::CaseInsensitive) ||
                         name.endsWith(u".srd", Qt::CaseInsensitive);
    if (is_path && name.endsWith(u".psr", Qt::CaseInsensitive)) {
        if (load_report_file(name) != 1)
            return -1;
        data_object_ = name;
        return 1;
    }
    QString path = name;
    if (!is_path) {
        init_resources();
        path = QStringLiteral(":/") + name + QStringLiteral(".srd");
        if (!QFileInfo::exists(path))
            path = QStringLiteral(":/") + name.toLower() + QStringLiteral(".srd");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // Definitions the program writes are UTF-8; an exported one may be
    // UTF-16 or carry a byte order mark.
    auto def = dw_definition::parse(dw_decode_file_text(bytes));
    if (!def)
        return -1;
    install_definition(std::move(*def));
    data_object_ = name;
    return 1;
}

int dw_store::resolve_column(const QString& name) const {
    return def_.column_index(name);
}

std::shared_ptr<const dw_expression> dw_store::cached_expression(const QString& text,
                                                                 QString* error) {
    if (auto it = expressions_.constFind(text); it != expressions_.constEnd()) {
        if (!*it && error)
            *error = QStringLiteral("Expression is not valid: %1").arg(text);
        return *it;
    }
    QString why;
    auto parsed = dw_expression::parse(
        text, [this](const QString& n) { return resolve_column(n); }, &why);
    std::shared_ptr<const dw_expression> e;
    if (parsed)
        e = std::make_shared<const dw_expression>(std::move(*parsed));
    else if (error)
        *error = why;
    // Texts typed by users or built per row would grow the cache without end.
    if (expressions_.size() > 2000)
        expressions_.clear();
    expressions_.insert(text, e);
    return e;
}

// ---- rows ----

int32_t dw_store::RowCount() const {
    return int32_t(rows_->primary.size());
}

int32_t dw_store::FilteredCount() const {
    return int32_t(rows_->filtered.size());
}

int32_t dw_store::DeletedCount() const {
    return int32_t(rows_->deleted.size());
}

void dw_store::notify_rows_reset() {
    for (const auto& u : rows_->users)
        if (u) {
            if (u->current_row_ > int32_t(rows_->primary.size()))
                u->current_row_ = int32_t(rows_->primary.size());
            emit u->rows_reset();
        }
}

void dw_store::notify_inserted(int32_t first, int32_t count) {
    for (const auto& u : rows_->users)
        if (u)
            emit u->rows_inserted(first, count);
}

void dw_store::notify_removed(int32_t first, int32_t count) {
    for (const auto& u : rows_->users)
        if (u) {
            if (u->current_row_ >= first + count)
                u->current_row_ -= count;
            else if (u->current_row_ >= first)
                u->current_row_ = std::min<int32_t>(first, int32_t(rows_->primary.size()));
            emit u->rows_removed(first, count);
        }
}

void dw_store::notify_item(int32_t row, int column) {
    for (const auto& u : rows_->users)
        if (u)
            emit u->item_changed(row, column);
}

int32_t dw_store::Reset() {
    rows_->primary.clear();
    rows_->filtered.clear();
    rows_->deleted.clear();
    notify_rows_reset();
    return 1;
}

std::unique_ptr<dw_row> dw_store::new_row() const {
    auto r = std::make_unique<dw_row>();
    r->values.resize(def_.columns.size());
    return r;
}

int32_t dw_store::InsertRow(int32_t row) {
    auto& primary = rows_->primary;
    if (row < 0 || size_t(row) > primary.size() || def_.columns.empty())
        return -1;
    const size_t at = row == 0 ? primary.size() : size_t(row - 1);
    auto r = new_row();
    r->key = rows_->keys_before(primary, at, 1).first;
    primary.insert(primary.begin() + at, std::move(r));
    notify_inserted(int32_t(at + 1), 1);
    return int32_t(at + 1);
}

int32_t dw_store::DeleteRow(int32_t row) {
    auto& primary = rows_->primary;
    if (row < 1 || size_t(row) > primary.size())
        return -1;
    rows_->deleted.push_back(std::move(primary[row - 1]));
    primary.erase(primary.begin() + (row - 1));
    notify_removed(row, 1);
    return 1;
}

dw_row_list* dw_store::buffer_rows(dw_buffer buffer) const {
    switch (buffer) {
        case dw_buffer::primary:
            return &rows_->primary;
        case dw_buffer::filter:
            return &rows_->filtered;
        case dw_buffer::deleted:
            return &rows_->deleted;
    }
    return nullptr;
}

int32_t dw_store::RowsDiscard(int32_t first, int32_t last, dw_buffer buffer) {
    dw_row_list& rows = *buffer_rows(buffer);
    if (first < 1 || last < first || size_t(last) > rows.size())
        return -1;
    rows.erase(rows.begin() + (first - 1), rows.begin() + last);
    if (buffer == dw_buffer::primary)
        notify_removed(first, last - first + 1);
    else
        notify_rows_reset();
    return 1;
}

bool dw_store::columns_agree(const dw_store& other) const {
    if (other.def_.columns.size() != def_.columns.size())
        return false;
    for (size_t i = 0; i < def_.columns.size(); ++i)
        if (other.def_.columns[i].type.type != def_.columns[i].type.type)
            return false;
    return true;
}

int32_t dw_store::RowsCopy(int32_t first, int32_t last, dw_buffer from, dw_store& target,
                           int32_t before, dw_buffer to) {
    const dw_row_list& source = *buffer_rows(from);
    if (first < 1 || last < first || size_t(first) > source.size() || before < 1)
        return -1;
    if (!columns_agree(target))
        return -1;
    last = std::min<int32_t>(last, int32_t(source.size()));
    // Copy first, so that copying a store into itself reads the old rows.
    dw_row_list copies;
    copies.reserve(size_t(last - first + 1));
    for (int32_t i = first; i <= last; ++i) {
        auto r = std::make_unique<dw_row>();
        r->values = source[i - 1]->values;
        copies.push_back(std::move(r));
    }
    dw_rows& t = *target.rows_;
    dw_row_list& dest = *target.buffer_rows(to);
    const size_t at = std::min<size_t>(size_t(before - 1), dest.size());
    // One run of keys and one insertion for the whole block: linear in the
    // rows of both lists however many rows come.
    if (to == dw_buffer::deleted) {  // deleted rows keep no list order
        for (auto& r : copies)
            r->key = t.append_key();
    } else {
        const auto run = t.keys_before(dest, at, copies.size());
        for (size_t i = 0; i < copies.size(); ++i)
            copies[i]->key = run.first + int64_t(i) * run.step;
    }
    dest.insert(dest.begin() + ptrdiff_t(at), std::make_move_iterator(copies.begin()),
                std::make_move_iterator(copies.end()));
    if (to == dw_buffer::primary)
        target.notify_inserted(int32_t(at + 1), int32_t(copies.size()));
    else
        target.notify_rows_reset();
    return 1;
}

std::optional<std::vector<dw_value>> dw_store::typed_row(std::vector<dw_value> values,
                                                         int first_column) const {
    const size_t n = def_.columns.size();
    std::vector<dw_value> row(n);
    for (size_t i = 0; i < values.size() && size_t(first_column) + i < n; ++i) {
        const auto& col = def_.columns[first_column + i];
        auto v = dw_coerce(values[i], col.type.type);
        if (!v)
            return std::nullopt;
        row[first_column + i] = std::move(*v);
    }
    return row;
}

int32_t dw_store::assign_rows(std::vector<std::vector<dw_value>> rows) {
    dw_row_list fresh;
    fresh.reserve(rows.size());
    for (auto& values : rows) {
        auto typed = typed_row(std::move(values), 0);
        if (!typed)
            return -1;
        auto r = std::make_unique<dw_row>();
        r->values = std::move(*typed);
        fresh.push_back(std::move(r));
    }
    rows_->primary = std::move(fresh);
    rows_->filtered.clear();
    rows_->deleted.clear();
    rows_->next_key = 0;
    for (auto& r : rows_->primary)
        r->key = rows_->append_key();
    notify_rows_reset();
    return int32_t(rows_->primary.size());
}

// ---- items ----

dw_row* dw_store::row_at(int32_t row, dw_buffer buffer) const {
    const dw_row_list& rows = *buffer_rows(buffer);
    return row >= 1 && size_t(row) <= rows.size() ? rows[row - 1].get() : nullptr;
}

int32_t dw_store::SetItem(int32_t row, int column, const dw_value& value) {
    dw_row* r = row_at(row, dw_buffer::primary);
    if (!r || column < 1 || size_t(column) > def_.columns.size())
        return -1;
    auto v = dw_coerce(value, def_.columns[column - 1].type.type);
    if (!v)
        return -1;
    r->values[column - 1] = std::move(*v);
    notify_item(row, column);
    return 1;
}

int32_t dw_store::SetItem(int32_t row, const QString& column, const dw_value& value) {
    return SetItem(row, column_number(column), value);
}

dw_value dw_store::GetItem(int32_t row, int column, dw_buffer buffer) const {
    const dw_row* r = row_at(row, buffer);
    if (!r || column < 1 || size_t(column) > r->values.size())
        return {};
    return r->values[column - 1];
}

dw_value dw_store::GetItem(int32_t row, const QString& column, dw_buffer buffer) const {
    return GetItem(row, column_number(column), buffer);
}

QString dw_store::GetItemString(int32_t row, const QString& column, dw_buffer buffer) const {
    return GetItemString(row, column_number(column), buffer);
}

QString dw_store::GetItemString(int32_t row, int column, dw_buffer buffer) const {
    return dw_value_text(GetItem(row, column, buffer));
}

double dw_store::GetItemNumber(int32_t row, int column, dw_buffer buffer) const {
    const dw_value v = GetItem(row, column, buffer);
    if (const auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    return 0;
}

double dw_store::GetItemNumber(int32_t row, const QString& column, dw_buffer buffer) const {
    return GetItemNumber(row, column_number(column), buffer);
}

QDate dw_store::GetItemDate(int32_t row, const QString& column, dw_buffer buffer) const {
    const auto v = dw_coerce(GetItem(row, column, buffer), dw_type::date);
    return v && std::holds_alternative<QDate>(*v) ? std::get<QDate>(*v) : QDate();
}

QDateTime dw_store::GetItemDateTime(int32_t row, const QString& column, dw_buffer buffer) const {
    const auto v = dw_coerce(GetItem(row, column, buffer), dw_type::datetime);
    return v && std::holds_alternative<QDateTime>(*v) ? std::get<QDateTime>(*v) : QDateTime();
}

QTime dw_store::GetItemTime(int32_t row, const QString& column, dw_buffer buffer) const {
    const auto v = dw_coerce(GetItem(row, column, buffer), dw_type::time);
    return v && std::holds_alternative<QTime>(*v) ? std::get<QTime>(*v) : QTime();
}

std::vector<dw_value> dw_store::column_values(const QString& column, int32_t first, int32_t last,
                                              dw_buffer buffer) const {
    std::vector<dw_value> out;
    const int c = column_number(column);
    const dw_row_list& rows = *buffer_rows(buffer);
    if (c < 1)
        return out;
    first = std::max(first, 1);
    last = std::min<int32_t>(last, int32_t(rows.size()));
    for (int32_t r = first; r <= last; ++r)
        out.push_back(rows[r - 1]->values[c - 1]);
    return out;
}

int32_t dw_store::set_column_values(const QString& column, int32_t first,
                                    const std::vector<dw_value>& values) {
    const int c = column_number(column);
    auto& primary = rows_->primary;
    if (c < 1 || first < 1 || size_t(first) > primary.size() + 1)
        return -1;
    std::vector<dw_value> typed;
    typed.reserve(values.size());
    for (const auto& v : values) {
        auto t = dw_coerce(v, def_.columns[c - 1].type.type);
        if (!t)
            return -1;
        typed.push_back(std::move(*t));
    }
    const size_t old_count = primary.size();
    for (size_t i = 0; i < typed.size(); ++i) {
        const size_t at = size_t(first - 1) + i;
        if (at >= primary.size()) {
            auto r = new_row();
            r->key = rows_->append_key();
            primary.push_back(std::move(r));
        }
        primary[at]->values[c - 1] = std::move(typed[i]);
    }
    if (primary.size() > old_count)
        notify_inserted(int32_t(old_count + 1), int32_t(primary.size() - old_count));
    // A long run of changed rows is one reset for a view, not a signal a row.
    const size_t changed =
        std::min(typed.size(), old_count - std::min(old_count, size_t(first - 1)));
    if (changed > 100)
        notify_rows_reset();
    else
        for (size_t i = 0; i < changed; ++i)
            notify_item(first + int32_t(i), c);
    return 1;
}

std::vector<std::vector<dw_value>> dw_store::data_block(int32_t first_row, int first_column,
                                                        int32_t last_row, int last_column,
                                                        dw_buffer buffer) const {
    std::vector<std::vector<dw_value>> out;
    const dw_row_list& rows = *buffer_rows(buffer);
    first_row = std::max(first_row, 1);
    last_row = std::min<int32_t>(last_row, int32_t(rows.size()));
    first_column = std::max(first_column, 1);
    last_column = std::min<int>(last_column, int(def_.columns.size()));
    for (int32_t r = first_row; r <= last_row; ++r) {
        const auto& values = rows[r - 1]->values;
        out.emplace_back(values.begin() + (first_column - 1),
                         values.begin() + std::max(first_column - 1, last_column));
    }
    return out;
}

// ---- current row and column ----

int32_t dw_store::SetRow(int32_t row) {
    if (row == 0)
        return -1;
    if (row < 1 || row > RowCount())
        return -1;
    if (row != current_row_) {
        current_row_ = row;
        emit current_changed(current_row_, current_column_);
    }
    return 1;
}

QString dw_store::GetColumnName() const {
    return current_column_ >= 1 && size_t(current_column_) <= def_.columns.size()
               ? def_.columns[current_column_ - 1].name
               : QString();
}

int32_t dw_store::SetColumn(int column) {
    if (column < 1 || size_t(column) > def_.columns.size())
        return -1;
    if (column != current_column_) {
        current_column_ = column;
        emit current_changed(current_row_, current_column_);
    }
    return 1;
}

int32_t dw_store::SetColumn(const QString& column) {
    return SetColumn(column_number(column));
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
        if (dot > 0)
            if (const dw_band* b = def_.band(QStringView(property).left(dot)))
                return b->properties.find(QStringView(property).mid(dot + 1));
        return def_.datawindow.find(property);
    }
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
    if (!error.isEmpty() || dw_is_null(v))
        return fallback;
    return dw_value_text(v);
}

dw_value dw_store::object_value(const QString& name, int32_t row) {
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
        if (values && uses_code_table && !dw_is_null(value)) {
            const QString data = dw_value_text(value);
            for (const auto& e : dw_parse_code_table(*values))
                if (e.data == data)
                    return e.display;
        }
    }
    return dw_format_value(value, property_value(object, QStringLiteral("format"), row));
}

// ---- edit commit ----

int32_t dw_store::AcceptText() {
    return accept_text_ ? accept_text_() : 1;
}

// ---- drop-down lists and shared rows ----

int32_t dw_store::GetChild(const QString& column, dw_store*& child) {
    child = nullptr;
    const dw_object* obj = def_.object(column);
    if (!obj)
        return -1;
    const QString name = obj->properties.value(u"dddw.name");
    if (name.isEmpty())
        return -1;
    for (auto& [owner, store] : children_)
        if (owner.compare(column, Qt::CaseInsensitive) == 0) {
            child = store.get();
            return 1;
        }
    auto store = std::make_unique<dw_store>();
    if (store->SetDataObject(name) != 1)
        return -1;
    child = store.get();
    children_.emplace_back(obj->name(), std::move(store));
    return 1;
}

int32_t dw_store::ShareData(dw_store& target) {
    if (&target == this || target.rows_ == rows_)
        return -1;
    if (!columns_agree(target))
        return -1;
    target.ShareDataOff();
    auto& old_users = target.rows_->users;
    old_users.erase(std::remove(old_users.begin(), old_users.end(), QPointer<dw_store>(&target)),
                    old_users.end());
    target.rows_ = rows_;
    rows_->users.push_back(&target);
    target.current_row_ = std::min(target.current_row_, RowCount());
    emit target.rows_reset();
    return 1;
}

int32_t dw_store::ShareDataOff() {
    if (rows_->users.size() <= 1)
        return 1;
    // The owner keeps its rows and every store that shared them gets empty
    // rows of its own; a sharing store leaves alone.
    std::vector<dw_store*> leaving;
    if (rows_->owner == this) {
        for (const auto& u : rows_->users)
            if (u && u != this)
                leaving.push_back(u);
    } else {
        leaving.push_back(this);
    }
    for (dw_store* s : leaving) {
        auto& users = rows_->users;
        users.erase(std::remove(users.begin(), users.end(), QPointer<dw_store>(s)), users.end());
        s->rows_ = std::make_shared<dw_rows>();
        s->rows_->users.push_back(s);
        s->rows_->owner = s;
        s->current_row_ = 0;
        emit s->rows_reset();
    }
    return 1;
}

}  // namespace tarnvik
