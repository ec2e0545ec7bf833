// The rows of the list component's store: the row buffers and their keys,
// inserting, deleting, discarding and copying rows, items, and the current
// row and column.
#include "dw_store.h"

#include "dw_rows.h"

#include "base/heap_memory.h"

#include <algorithm>
#include <numeric>

namespace tarnvik {

// ---- dw_rows ----

void dw_rows::renumber_after_sort() {
    // Keys rise along each list in turn: three primary rows get gap, 2 * gap and 3 * gap, and the
    // first filtered row 4 * gap. Filtered rows therefore follow the primary rows in the merged
    // order after a sort.
    int64_t k = 0;
    for (uint32_t id : primary)
        keys[id] = (k += gap);
    for (uint32_t id : filtered)
        keys[id] = (k += gap);
    next_key = k;
}

// Picks count keys that sort just before list[at] and after whatever precedes it in both lists
// together. The list must be primary or filtered itself, since the other one is found by comparing
// addresses, and the rows must not be inserted yet, since list[at] is read as the row that will
// follow them.
dw_rows::key_run dw_rows::keys_before(const dw_row_list& list, size_t at, size_t count) {
    const auto n = int64_t(count);
    if (at >= list.size()) {
        // Past the end the run continues from next_key, which then moves on to the last key handed
        // out, so a later append cannot get the same key.
        const key_run run{next_key + gap, gap};
        next_key += n * gap;
        return run;
    }
    const int64_t hi = keys[list[at]];
    // The row right before list[at] in the merged order: the one before it
    // in its own list, or the last row of the other list with a lower key.
    std::optional<int64_t> lo;
    if (at > 0)
        lo = keys[list[at - 1]];
    const dw_row_list& other = &list == &primary ? filtered : primary;
    // The binary search relies on both lists standing in ascending key order. Code that reorders a
    // list has to renumber the keys as well.
    const auto after =
        std::lower_bound(other.begin(), other.end(), hi,
                         [this](uint32_t id, int64_t key) { return keys[id] < key; });
    if (after != other.begin()) {
        const int64_t other_key = keys[*std::prev(after)];
        lo = lo ? std::max(*lo, other_key) : other_key;
    }
    // Nothing limits keys from below, so the run ends one gap under hi and may go negative without
    // harm to the order.
    if (!lo)  // nothing before: room below
        return {hi - n * gap, gap};
    // The distance must exceed n for the step to be at least 1. With lo 100, hi 200 and n 3 the
    // step is 25, giving 125, 150 and 175. The division rounds down, so the last key stays below
    // hi.
    if (hi - *lo > n) {
        const int64_t step = (hi - *lo) / (n + 1);
        return {*lo + step, step};
    }
    // The neighbours' keys are too close for n whole numbers between them, so the rows of both
    // lists are renumbered to make room.
    return renumber_with_room(list[at], count);
}

// Merges primary and filtered by key in one pass, which works because each is already in key
// order. On equal keys the primary row comes first.
dw_row_list dw_rows::in_list_order() const {
    dw_row_list all;
    all.reserve(primary.size() + filtered.size());
    auto p = primary.begin();
    auto f = filtered.begin();
    while (p != primary.end() || f != filtered.end()) {
        const bool from_primary =
            f == filtered.end() || (p != primary.end() && keys[*p] <= keys[*f]);
        all.push_back(from_primary ? *p++ : *f++);
    }
    return all;
}

// Gives the listed rows fresh keys one gap apart, in their present order, and leaves count unused
// keys right before row. For rows A and B with two to come before B, A gets gap, the run starts at
// 2 * gap and B gets 4 * gap. The caller assigns the keys of the run. Deleted rows are not in the
// merged list and keep their old keys.
dw_rows::key_run dw_rows::renumber_with_room(uint32_t row, size_t count) {
    int64_t k = 0;
    key_run run{0, gap};
    for (uint32_t id : in_list_order()) {
        if (id == row) {
            run.first = k + gap;
            k += int64_t(count) * gap;
        }
        keys[id] = (k += gap);
    }
    next_key = k;
    return run;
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

// Counts the change and then tells the stores that share these rows. The separate announcement
// below is for callers that have already counted it.
void dw_store::notify_rows_reset() {
    rows_->changed();
    announce_rows_reset();
}

void dw_store::announce_rows_reset() {
    for (const auto& u : rows_->users)
        if (u) {
            // The lists may have shrunk, so the current row is pulled back to the last row, or to
            // 0 when no rows are left. This happens before the signal, so that a slot reads a
            // valid number.
            if (u->current_row_ > int32_t(rows_->primary.size()))
                u->current_row_ = int32_t(rows_->primary.size());
            emit u->rows_reset();
        }
}

void dw_store::notify_inserted(int32_t first, int32_t count) {
    rows_->changed();
    for (const auto& u : rows_->users)
        if (u)
            emit u->rows_inserted(first, count);
}

// Must run after the rows have left primary, because the clamp below uses the new size.
void dw_store::notify_removed(int32_t first, int32_t count) {
    rows_->changed();
    for (const auto& u : rows_->users)
        if (u) {
            // Each sharing store keeps its own current row. When rows 3 to 5 go, a current row of
            // 7 becomes 4 and one of 4 becomes 3, or 2 if only two rows remain.
            if (u->current_row_ >= first + count)
                u->current_row_ -= count;
            else if (u->current_row_ >= first)
                u->current_row_ = std::min<int32_t>(first, int32_t(rows_->primary.size()));
            emit u->rows_removed(first, count);
        }
}

void dw_store::notify_item(int32_t row, int column) {
    rows_->changed();
    for (const auto& u : rows_->users)
        if (u)
            emit u->item_changed(row, column);
}

int32_t dw_store::Reset() {
    rows_->clear();
    notify_rows_reset();
    return 1;
}

std::vector<dw_type> dw_store::column_types() const {
    std::vector<dw_type> types;
    types.reserve(def_.columns.size());
    for (const auto& c : def_.columns)
        types.push_back(c.type.type);
    return types;
}

// Inserts an empty row before the given 1-based row, or at the end for 0, and returns the number
// of the new row. A store without columns refuses.
int32_t dw_store::InsertRow(int32_t row) {
    auto& primary = rows_->primary;
    if (row < 0 || size_t(row) > primary.size() || def_.columns.empty())
        return -1;
    const size_t at = row == 0 ? primary.size() : size_t(row - 1);
    const uint32_t id = rows_->new_row();
    // The key is worked out before the id enters primary, while primary[at] is still the row that
    // will come next.
    rows_->keys[id] = rows_->keys_before(primary, at, 1).first;
    primary.insert(primary.begin() + ptrdiff_t(at), id);
    notify_inserted(int32_t(at + 1), 1);
    return int32_t(at + 1);
}

int32_t dw_store::DeleteRow(int32_t row) {
    auto& primary = rows_->primary;
    if (row < 1 || size_t(row) > primary.size())
        return -1;
    // Only the id changes lists. The cells stay in the table, so the row can still be read through
    // the deleted buffer.
    rows_->deleted.push_back(primary[row - 1]);
    primary.erase(primary.begin() + (row - 1));
    notify_removed(row, 1);
    return 1;
}

// Callers dereference the result unchecked, so a new dw_buffer value needs a case here before it
// is used anywhere.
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
    // Rows leave the table here instead of moving to the deleted buffer. Their ids must also leave
    // the list before anyone is notified, or a view could read freed rows.
    for (int32_t i = first; i <= last; ++i)
        rows_->cells.free_row(rows[i - 1]);
    rows.erase(rows.begin() + (first - 1), rows.begin() + last);
    // The removal signal carries row numbers of primary, so a discard from another buffer is
    // announced as a reset.
    if (buffer == dw_buffer::primary)
        notify_removed(first, last - first + 1);
    else
        notify_rows_reset();
    return 1;
}

// Compares the number of columns and their types by position. Names play no part, so columns with
// different names still agree.
bool dw_store::columns_agree(const dw_store& other) const {
    if (other.def_.columns.size() != def_.columns.size())
        return false;
    for (size_t i = 0; i < def_.columns.size(); ++i)
        if (other.def_.columns[i].type.type != def_.columns[i].type.type)
            return false;
    return true;
}

// Copies rows first to last in front of row before of the target buffer. A last past the end is
// cut back, and a before past the end appends: with 10 source rows, 8 to 99 copies three. A first
// past the end fails.
int32_t dw_store::RowsCopy(int32_t first, int32_t last, dw_buffer from, dw_store& target,
                           int32_t before, dw_buffer to) {
    const dw_row_list& source = *buffer_rows(from);
    if (first < 1 || last < first || size_t(first) > source.size() || before < 1)
        return -1;
    if (!columns_agree(target))
        return -1;
    last = std::min<int32_t>(last, int32_t(source.size()));
    // Copy first, so that copying a store into itself reads the old rows
    // (the ids of the source rows stay where they are while the copies are
    // made).
    dw_rows& t = *target.rows_;
    dw_row_list copies;
    copies.reserve(size_t(last - first + 1));
    const dw_row_list ids(source.begin() + (first - 1), source.begin() + last);
    const uint32_t first_id = t.cells.add_rows(ids.size());
    // The new ids are used as one consecutive run from first_id. They may lie below the present
    // end of keys, and the maximum keeps the resize from cutting off keys of other rows.
    t.keys.resize(std::max(t.keys.size(), size_t(first_id) + ids.size()));
    t.cells.copy_rows(first_id, rows_->cells, ids);
    for (size_t i = 0; i < ids.size(); ++i)
        copies.push_back(first_id + uint32_t(i));
    dw_row_list& dest = *target.buffer_rows(to);
    const size_t at = std::min<size_t>(size_t(before - 1), dest.size());
    // One run of keys and one insertion for the whole block: linear in the
    // rows of both lists however many rows come.
    if (to == dw_buffer::deleted) {  // deleted rows keep no list order
        for (uint32_t id : copies)
            t.keys[id] = t.append_key();
    } else {
        // This may renumber the rows of both target lists, so it runs before the copies are
        // inserted and their keys are set.
        const auto run = t.keys_before(dest, at, copies.size());
        for (size_t i = 0; i < copies.size(); ++i)
            t.keys[copies[i]] = run.first + int64_t(i) * run.step;
    }
    dest.insert(dest.begin() + ptrdiff_t(at), copies.begin(), copies.end());
    if (to == dw_buffer::primary)
        target.notify_inserted(int32_t(at + 1), int32_t(copies.size()));
    else
        target.notify_rows_reset();
    return 1;
}

// Replaces all rows with the given values. They are converted before the refill begins, so one
// that does not fit its column returns -1 with the old rows intact. Values beyond the last column
// are ignored, and a short row leaves its remaining cells unset.
int32_t dw_store::assign_rows(std::vector<std::vector<dw_value>> rows) {
    const std::vector<dw_type> types = column_types();
    for (auto& values : rows)
        for (size_t c = 0; c < types.size() && c < values.size(); ++c) {
            auto v = dw_coerce(values[c], types[c]);
            if (!v)
                return -1;
            values[c] = std::move(*v);
        }
    dw_table& table = begin_refill();
    uint32_t id = table.add_rows(rows.size());
    for (const auto& values : rows) {
        for (size_t c = 0; c < types.size() && c < values.size(); ++c)
            table.set(id, int(c), values[c]);
        ++id;
    }
    return end_refill();
}

// Moves the rows over by swapping and then emptying the other store, so no cell is copied. On -1
// neither store has changed. A count of 0 is a success and still resets the source.
int32_t dw_store::take_rows(dw_store& from) {
    const int32_t count = exchange_rows(from);
    if (count >= 0)
        from.Reset();
    return count;
}

int32_t dw_store::exchange_rows(dw_store& from) {
    // Stores that already share one set of rows have nothing to exchange, and differing column
    // types would put cells under the wrong definition.
    if (from.rows_ == rows_ || !columns_agree(from))
        return -1;
    dw_rows& mine = *rows_;
    dw_rows& theirs = *from.rows_;
    // The stores that share either side keep sharing it: only what the rows
    // hold changes hands.
    std::swap(mine.cells, theirs.cells);
    std::swap(mine.primary, theirs.primary);
    std::swap(mine.filtered, theirs.filtered);
    std::swap(mine.deleted, theirs.deleted);
    std::swap(mine.keys, theirs.keys);
    // next_key must travel with the keys it was counted from, or rows appended later could sort
    // before existing ones.
    std::swap(mine.next_key, theirs.next_key);
    // A drop-down's index goes with the rows it was built from, made ready
    // before anyone hears of the change (a look-up would build it anew).
    const bool mine_indexed = dropdown_index_holds();
    const bool theirs_indexed = from.dropdown_index_holds();
    std::swap(dropdown_, from.dropdown_);
    mine.changed();
    theirs.changed();
    // The flags are crossed on purpose: after the swap dropdown_ is the index that came from the
    // other store. If it held there, it is stamped with the new count here; otherwise it gets 0.
    if (dropdown_)
        dropdown_->changes = theirs_indexed ? mine.changes : 0;
    if (from.dropdown_)
        from.dropdown_->changes = mine_indexed ? theirs.changes : 0;
    // Signals go out only once both sides are complete, so a slot that reads either store sees the
    // exchanged rows.
    announce_rows_reset();
    from.announce_rows_reset();
    return int32_t(mine.primary.size());
}

// Empties the lists and returns the table to be filled directly. Until end_refill() runs, the
// added rows are in no list and no signal has been sent. The old keys may stay, because
// end_refill() overwrites them.
dw_table& dw_store::begin_refill() {
    dw_rows& r = *rows_;
    r.changed();
    r.primary.clear();
    r.filtered.clear();
    r.deleted.clear();
    r.next_key = 0;
    r.cells.clear_keeping_memory();
    return r.cells;
}

int32_t dw_store::end_refill() {
    dw_rows& r = *rows_;
    r.cells.release_spare();
    const size_t n = r.cells.live_rows();
    // Millions of rows' order and keys: room asked in large pages.
    reserve_in_large_pages(r.primary, n);
    reserve_in_large_pages(r.keys, n);
    r.primary.resize(n);
    // Row i gets id i. This holds only if the rows were added after begin_refill() without freeing
    // one in between, so that the live ids are 0 to n - 1.
    std::iota(r.primary.begin(), r.primary.end(), 0u);
    r.keys.resize(n);
    dw_interrupt_ticker ticker;
    for (size_t i = 0; i < n; ++i) {
        ticker.tick();
        // begin_refill() set next_key back to 0, so the keys start afresh and rise with the row
        // number.
        r.keys[i] = r.append_key();
    }
    notify_rows_reset();
    return int32_t(n);
}

// ---- items ----

const uint32_t* dw_store::row_id(int32_t row, dw_buffer buffer) const {
    // Turns a 1-based row number into its id, or nullptr when out of range. The pointer leads into
    // the list itself, so it must not be kept across a change to that list.
    const dw_row_list& rows = *buffer_rows(buffer);
    return row >= 1 && size_t(row) <= rows.size() ? &rows[size_t(row - 1)] : nullptr;
}

// Writes to the primary buffer only. The value is converted to the column's type first, and a
// failed conversion leaves the cell as it was and sends no signal.
int32_t dw_store::SetItem(int32_t row, int column, const dw_value& value) {
    const uint32_t* id = row_id(row, dw_buffer::primary);
    if (!id || column < 1 || size_t(column) > def_.columns.size())
        return -1;
    auto v = dw_coerce(value, def_.columns[column - 1].type.type);
    if (!v)
        return -1;
    rows_->cells.set(*id, column - 1, *v);
    notify_item(row, column);
    return 1;
}

int32_t dw_store::SetItem(int32_t row, const QString& column, const dw_value& value) {
    return SetItem(row, column_number(column), value);
}

dw_value dw_store::GetItem(int32_t row, int column, dw_buffer buffer) const {
    const uint32_t* id = row_id(row, buffer);
    // A row or column out of range gives a default value instead of an error.
    if (!id || column < 1 || column > rows_->cells.column_count())
        return {};
    return rows_->cells.value(*id, column - 1);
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

// Only whole and floating numbers are read. Other kinds give 0 without a conversion, unlike in the
// date and time getters. Whole numbers beyond 2^53 may lose their last digits as a double.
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
    // A conversion can succeed and still hold something other than a date, so the kind is checked
    // before std::get, which would throw. The result is then a null QDate.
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
    // The range is cut to the rows that exist: with five rows, 0 to 9 yields rows 1 to 5. A range
    // wholly outside yields nothing.
    first = std::max(first, 1);
    last = std::min<int32_t>(last, int32_t(rows.size()));
    for (int32_t r = first; r <= last; ++r)
        out.push_back(rows_->cells.value(rows[size_t(r - 1)], c - 1));
    return out;
}

int32_t dw_store::set_column_values(const QString& column, int32_t first,
                                    const std::vector<dw_value>& values) {
    const int c = column_number(column);
    auto& primary = rows_->primary;
    // first may be one past the last row, which appends. Anything further would leave a hole
    // between the rows.
    if (c < 1 || first < 1 || size_t(first) > primary.size() + 1)
        return -1;
    // All values are converted before the first is written, so a failure midway changes nothing.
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
        // The size is read anew on each pass. With five rows, first 4 and four values, rows 4 and
        // 5 are overwritten and rows 6 and 7 appended, each landing exactly at index at.
        const uint32_t id = at < primary.size() ? primary[at] : append_primary_row();
        rows_->cells.set(id, c - 1, typed[i]);
    }
    notify_column_written(first, typed.size(), old_count, c);
    return 1;
}

int32_t dw_store::copy_column_values(const QString& column, int32_t first, const dw_store& from,
                                     const QString& from_column, int32_t from_first,
                                     int32_t from_last) {
    const int c = column_number(column);
    const int from_c = from.column_number(from_column);
    // Columns of other types convert through values; so does a copy within
    // one set of rows (one store, or stores that share their rows), whose
    // cells copied one by one could overwrite cells that are still to be
    // read.
    if (c < 1 || from_c < 1 || from.rows_ == rows_ ||
        def_.columns[c - 1].type.type != from.def_.columns[from_c - 1].type.type)
        return set_column_values(column, first,
                                 from.column_values(from_column, from_first, from_last));
    auto& primary = rows_->primary;
    if (first < 1 || size_t(first) > primary.size() + 1)
        return -1;
    const dw_row_list& source = from.rows_->primary;
    from_first = std::max(from_first, 1);
    from_last = std::min<int32_t>(from_last, int32_t(source.size()));
    // An empty or reversed range counts as zero rows, which also keeps the subtraction from
    // wrapping in size_t.
    const size_t count = from_last >= from_first ? size_t(from_last - from_first + 1) : 0;
    const size_t old_count = primary.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t at = size_t(first - 1) + i;
        const uint32_t id = at < primary.size() ? primary[at] : append_primary_row();
        // The types are equal here, so the cell goes from table to table without passing through a
        // dw_value.
        rows_->cells.copy_cell(id, c - 1, from.rows_->cells, source[size_t(from_first - 1) + i],
                               from_c - 1);
    }
    notify_column_written(first, count, old_count, c);
    return 1;
}

// Sends no signal. The caller reports all appended rows at once through notify_column_written().
uint32_t dw_store::append_primary_row() {
    const uint32_t id = rows_->new_row();
    rows_->keys[id] = rows_->append_key();
    rows_->primary.push_back(id);
    return id;
}

void dw_store::notify_column_written(int32_t first, size_t count, size_t old_count, int column) {
    const size_t now = rows_->primary.size();
    // Appended rows are announced first, as one block, so views know the new row count before they
    // hear of changed items.
    if (now > old_count)
        notify_inserted(int32_t(old_count + 1), int32_t(now - old_count));
    // A long run of changed rows is one reset for a view, not a signal a row.
    const size_t changed = std::min(count, old_count - std::min(old_count, size_t(first - 1)));
    if (changed > 100)
        notify_rows_reset();
    else
        for (size_t i = 0; i < changed; ++i)
            notify_item(first + int32_t(i), column);
}

std::vector<std::vector<dw_value>> dw_store::data_block(int32_t first_row, int first_column,
                                                        int32_t last_row, int last_column,
                                                        dw_buffer buffer) const {
    std::vector<std::vector<dw_value>> out;
    const dw_row_list& rows = *buffer_rows(buffer);
    // Both ranges are cut to what exists. If no column remains, each row in range still yields an
    // empty vector.
    first_row = std::max(first_row, 1);
    last_row = std::min<int32_t>(last_row, int32_t(rows.size()));
    first_column = std::max(first_column, 1);
    last_column = std::min<int>(last_column, int(def_.columns.size()));
    for (int32_t r = first_row; r <= last_row; ++r) {
        std::vector<dw_value> values;
        for (int c = first_column; c <= last_column; ++c)
            values.push_back(rows_->cells.value(rows[size_t(r - 1)], c - 1));
        out.push_back(std::move(values));
    }
    return out;
}

// ---- current row and column ----

int32_t dw_store::SetRow(int32_t row) {
    if (row == 0)
        return -1;
    if (row < 1 || row > RowCount())
        return -1;
    // Setting the same row again succeeds without a signal, so a slot that sets the row it was
    // just told about does not loop. The field is assigned first, so the slot reads the new row.
    if (row != current_row_) {
        current_row_ = row;
        emit current_changed(current_row_, current_column_);
    }
    return 1;
}

QString dw_store::GetColumnName() const {
    // The current column may be outside the definition, in which case the name is empty.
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

}  // namespace tarnvik
