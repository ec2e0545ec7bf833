#pragma once

#include "dw_value.h"

#include <QPointer>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarnvik {

class dw_store;

// The cells of a list's rows, column by column. A row is a number (its id)
// that indexes every column; the buffers of the list hold ids, so that a
// sort, a filter or a delete moves four bytes a row and no value.
//
// Each table column keeps one typed array (64-bit integers, doubles, dates,
// date-times, times, or text references) and a bit a row for null. Texts are
// UTF-16 in chunks that never move once written: a cell holds its chunk,
// offset and length in eight bytes, so that a view of a text stays valid
// while the table only grows. A text replaced by an edit leaves its old
// characters behind; when they outweigh the live ones, the table copies the
// live texts into new chunks (which ends the views handed out before).
//
// Values stored must already have the column's type (dw_coerce); a value of
// another kind is stored as null.
class dw_table {
public:
    dw_table() = default;
    dw_table(const dw_table&) = delete;
    dw_table& operator=(const dw_table&) = delete;
    dw_table(dw_table&&) noexcept = default;
    dw_table& operator=(dw_table&&) noexcept = default;
    ~dw_table();

    // Drops every row and takes these column types.
    void reset(std::vector<dw_type> types);
    // Drops every row, keeping the column types.
    void clear();
    // The same, keeping the arrays' and the texts' memory for the rows that
    // come next (a list filled anew); release_spare() after them gives back
    // what they did not need.
    void clear_keeping_memory();
    void release_spare();
    int column_count() const { return int(columns_.size()); }
    dw_type type(int column) const { return columns_[column].type; }

    // A new row, all null: a freed id again when there is one.
    uint32_t add_row();
    // `count` new rows, all null, with the ids first, first + 1, ... (never
    // freed ones); the first.
    uint32_t add_rows(size_t count);
    // The row's id may be given out again; its texts are left behind.
    void free_row(uint32_t id);
    // Ids in use and ever made.
    size_t live_rows() const { return capacity_ - free_.size(); }

    bool is_null(uint32_t id, int column) const {
        return (columns_[column].nulls[id >> 6] >> (id & 63)) & 1;
    }
    // The cell's value; its text is a copy of its own.
    dw_value value(uint32_t id, int column) const;
    // The cell's value with a text that refers to the table's characters: for
    // work that reads and does not change the table meanwhile (a filter, a
    // sort, an export). Such a value must not outlive that work.
    dw_value value_view(uint32_t id, int column) const;
    // Typed reads of a cell that is not null and has the column's type.
    QStringView text(uint32_t id, int column) const {
        return text_in(chunks_, columns_[column].texts[id]);
    }
    int64_t integer(uint32_t id, int column) const { return columns_[column].ints[id]; }
    double number(uint32_t id, int column) const { return columns_[column].numbers[id]; }

    void set(uint32_t id, int column, const dw_value& v);
    void set_text(uint32_t id, int column, QStringView s);
    void set_integer(uint32_t id, int column, int64_t v);
    void set_number(uint32_t id, int column, double v);
    // Rows `from_ids` of `from` (same column types; this table itself too)
    // into the new rows first, first + 1, ... of this table (add_rows).
    void copy_rows(uint32_t first, const dw_table& from, const std::vector<uint32_t>& from_ids);
    // Cell `from_column` of row `from_id` of `from` (a column of this
    // column's type; this table itself too) into a cell of this table, null
    // included, with no value made between.
    void copy_cell(uint32_t id, int column, const dw_table& from, uint32_t from_id,
                   int from_column);

private:
    // Where a text is: chunk, offset in it and length, in 64 bits.
    using text_ref = uint64_t;
    static constexpr int offset_bits = 21;
    static constexpr int length_bits = 21;
    static constexpr uint32_t max_in_chunk = (1u << offset_bits) - 1;
    // A length field this high means "the whole chunk" (a text of its own).
    static constexpr uint32_t whole_chunk = (1u << length_bits) - 1;

    struct chunk {
        std::unique_ptr<char16_t[]> data;
        uint32_t size = 0;
        uint32_t used = 0;
    };
    struct column {
        dw_type type = dw_type::string;
        std::vector<uint64_t> nulls;  // a bit a row, 1 for null
        std::vector<int64_t> ints;
        std::vector<double> numbers;
        std::vector<QDate> dates;
        std::vector<QDateTime> datetimes;
        std::vector<QTime> times;
        std::vector<text_ref> texts;
    };

    void set_null_bit(uint32_t id, int column, bool null) {
        uint64_t& word = columns_[column].nulls[id >> 6];
        const uint64_t bit = uint64_t{1} << (id & 63);
        word = null ? (word | bit) : (word & ~bit);
    }
    // The text a reference names in `chunks`.
    static QStringView text_in(const std::vector<chunk>& chunks, text_ref ref) {
        const auto length = uint32_t(ref & whole_chunk);
        if (length == 0)
            return {};
        const chunk& c = chunks[size_t(ref >> (length_bits + offset_bits))];
        const auto offset = uint32_t((ref >> length_bits) & max_in_chunk);
        return {c.data.get() + offset, qsizetype(length == whole_chunk ? c.used : length)};
    }
    // Every column's arrays made `rows` long; the cells added are null.
    void size_arrays(size_t rows);
    text_ref store_text(QStringView s);
    // A text cell's characters count as left behind (the cell is about to
    // hold another text, be null or be freed); nothing for other cells.
    void forget_text(uint32_t id, int column);
    void compact_texts();

    std::vector<column> columns_;
    size_t capacity_ = 0;  // ids made so far
    // The length of the columns' arrays: ids made and room for more, whose
    // cells stay null until their ids are made.
    size_t allocated_ = 0;
    std::vector<uint32_t> free_;
    std::vector<chunk> chunks_;
    size_t fill_ = 0;  // the chunk short texts go into
    uint64_t live_chars_ = 0;
    uint64_t dead_chars_ = 0;
};

// An id list of one buffer.
using dw_row_list = std::vector<uint32_t>;

// The rows of a store, shared by the stores that ShareData joins. The primary
// and the filter buffer are each ordered by their rows' keys, so that rows a
// filter hid come back where they were; Sort() renumbers the keys.
struct dw_rows {
    dw_table cells;
    dw_row_list primary;
    dw_row_list filtered;
    dw_row_list deleted;
    std::vector<int64_t> keys;  // by row id
    int64_t next_key = 0;
    // Every store that shows these rows; they all hear of changes. The owner
    // made them; the others came through ShareData.
    std::vector<QPointer<dw_store>> users;
    QPointer<dw_store> owner;

    static constexpr int64_t gap = 1024;

    // A number no other rows had and these rows had at no other time: it
    // changes with every change to them (values, rows, order, buffers), so
    // that what is worked out from them can tell whether it still holds.
    uint64_t changes = next_change();
    void changed() { changes = next_change(); }
    static uint64_t next_change() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }

    // A new row with no key yet.
    uint32_t new_row() {
        const uint32_t id = cells.add_row();
        if (keys.size() <= id)
            keys.resize(size_t(id) + 1);
        return id;
    }
    // Every row gone; the column types stay.
    void clear() {
        changed();
        cells.clear();
        primary.clear();
        filtered.clear();
        deleted.clear();
        keys.clear();
        next_key = 0;
    }
    // A key after every row there is.
    int64_t append_key() {
        next_key += gap;
        return next_key;
    }
    // Primary rows first in their order, then the filtered rows: the order
    // after a sort.
    void renumber_after_sort();
    // The primary and filtered rows merged by key: the list with no filter.
    dw_row_list in_list_order() const;

    // Keys for `count` rows to stand, in their order, right before row `at`
    // of `list` (the primary or the filtered rows; size() for after every
    // row) in the merged order of both: first, first + step, ... The keys
    // around are kept when they leave room; otherwise every row is
    // renumbered once, with room left for the block.
    struct key_run {
        int64_t first;
        int64_t step;
    };
    key_run keys_before(const dw_row_list& list, size_t at, size_t count);

private:
    // Renumbers the primary and filtered rows in their merged order, leaving
    // room for `count` keys right before row `id`; the run of those keys.
    key_run renumber_with_room(uint32_t id, size_t count);
};

}  // namespace tarnvik
