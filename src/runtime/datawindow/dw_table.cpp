// The cells of the list component's rows, column by column (dw_rows.h).
#include "dw_rows.h"

#include "base/heap_memory.h"

#include <algorithm>
#include <cstring>

namespace tarnvik {

namespace {

// The first chunk of a text column is small, so that the many small lists of
// the program cost little; each next one is twice as large, up to 2 M
// characters.
constexpr uint32_t first_chunk = 256;

// Rows whose arrays hold megabytes: when they go, the heap hands back what
// they leave, which the program's heap settings would otherwise keep for the
// rest of the run (base/heap_memory.h).
constexpr size_t large_rows = 100'000;

}  // namespace

dw_table::~dw_table() {
    reset({});
}

void dw_table::reset(std::vector<dw_type> types) {
    // Rows the arrays have room for; a refill keeps that room.
    const size_t held = columns_.empty() ? 0 : columns_.front().nulls.capacity() * 64;
    columns_.clear();
    columns_.resize(types.size());
    for (size_t c = 0; c < types.size(); ++c)
        columns_[c].type = types[c];
    capacity_ = allocated_ = 0;
    free_.clear();
    chunks_.clear();
    fill_ = 0;
    live_chars_ = dead_chars_ = 0;
    if (held >= large_rows) {
        free_.shrink_to_fit();
        heap_give_back_later();
    }
}

void dw_table::clear_keeping_memory() {
    for (auto& c : columns_) {
        c.nulls.clear();
        c.ints.clear();
        c.numbers.clear();
        c.dates.clear();
        c.datetimes.clear();
        c.times.clear();
        c.texts.clear();
    }
    capacity_ = allocated_ = 0;
    free_.clear();
    // Chunks of one long text each are not worth keeping.
    std::erase_if(chunks_, [](const chunk& c) { return c.size >= whole_chunk; });
    for (auto& c : chunks_)
        c.used = 0;
    fill_ = 0;
    live_chars_ = dead_chars_ = 0;
}

void dw_table::release_spare() {
    // Arrays more than twice as large as the rows need go back; so do
    // chunks no text went into while they outweigh the ones in use.
    for (auto& c : columns_) {
        const auto trim = [](auto& v) {
            if (v.capacity() > 2 * v.size() + 1024)
                v.shrink_to_fit();
        };
        trim(c.nulls);
        trim(c.ints);
        trim(c.numbers);
        trim(c.dates);
        trim(c.datetimes);
        trim(c.times);
        trim(c.texts);
    }
    uint64_t used = 0, spare = 0;
    for (const auto& c : chunks_)
        (c.used ? used : spare) += c.size;
    while (!chunks_.empty() && chunks_.back().used == 0 && spare > used) {
        spare -= chunks_.back().size;
        chunks_.pop_back();
    }
    fill_ = std::min(fill_, chunks_.size());
}

void dw_table::clear() {
    std::vector<dw_type> types;
    types.reserve(columns_.size());
    for (const auto& c : columns_)
        types.push_back(c.type);
    reset(std::move(types));
}

void dw_table::size_arrays(size_t rows) {
    for (auto& c : columns_) {
        // New rows start null.
        resize_in_large_pages(c.nulls, (rows + 63) / 64, ~uint64_t{0});
        switch (c.type) {
            case dw_type::string:
                resize_in_large_pages(c.texts, rows);
                break;
            case dw_type::long_:
            case dw_type::ulong:
                resize_in_large_pages(c.ints, rows);
                break;
            case dw_type::number:
            case dw_type::decimal:
                resize_in_large_pages(c.numbers, rows);
                break;
            case dw_type::date:
                resize_in_large_pages(c.dates, rows);
                break;
            case dw_type::datetime:
                resize_in_large_pages(c.datetimes, rows);
                break;
            case dw_type::time:
                resize_in_large_pages(c.times, rows);
                break;
        }
    }
    allocated_ = rows;
}

uint32_t dw_table::add_row() {
    if (!free_.empty()) {
        const uint32_t id = free_.back();
        free_.pop_back();
        for (int c = 0; c < column_count(); ++c)
            set_null_bit(id, c, true);
        return id;
    }
    // Rows added one at a time (an insert a row) make room for as many again
    // at once, so that the arrays are sized now and then, not once a row.
    if (capacity_ == allocated_)
        size_arrays(std::max<size_t>(16, 2 * allocated_));
    return uint32_t(capacity_++);
}

uint32_t dw_table::add_rows(size_t count) {
    const auto first = uint32_t(capacity_);
    if (capacity_ + count > allocated_)
        size_arrays(capacity_ + count);
    capacity_ += count;
    return first;
}

void dw_table::forget_text(uint32_t id, int column) {
    if (columns_[column].type != dw_type::string || is_null(id, column))
        return;
    const auto n = uint64_t(text(id, column).size());
    live_chars_ -= n;
    dead_chars_ += n;
}

void dw_table::free_row(uint32_t id) {
    for (int c = 0; c < column_count(); ++c)
        forget_text(id, c);
    free_.push_back(id);
}

dw_table::text_ref dw_table::store_text(QStringView s) {
    const auto n = size_t(s.size());
    live_chars_ += n;
    if (n == 0)
        return 0;
    // A text too long for a reference's length field gets a chunk of its own;
    // the next short text starts a new chunk after it.
    if (n >= whole_chunk) {
        chunk own;
        own.data = std::make_unique_for_overwrite<char16_t[]>(n);
        own.size = own.used = uint32_t(n);
        std::memcpy(own.data.get(), s.utf16(), n * sizeof(char16_t));
        chunks_.push_back(std::move(own));
        return (text_ref(chunks_.size() - 1) << (length_bits + offset_bits)) | whole_chunk;
    }
    // The chunk being filled, or the next kept one with room, or a new one.
    while (fill_ < chunks_.size() && chunks_[fill_].size - chunks_[fill_].used < n)
        ++fill_;
    if (fill_ == chunks_.size()) {
        const uint32_t last = chunks_.empty() ? first_chunk / 2 : chunks_.back().size;
        const auto size = std::max<uint32_t>(
            uint32_t(n), std::min<uint32_t>(std::min(last, max_in_chunk) * 2, max_in_chunk));
        chunk fresh;
        fresh.data = std::make_unique_for_overwrite<char16_t[]>(size);
        // The texts of millions of rows fill chunks of megabytes.
        advise_large_pages(fresh.data.get(), size * sizeof(char16_t));
        fresh.size = size;
        chunks_.push_back(std::move(fresh));
    }
    chunk& c = chunks_[fill_];
    std::memcpy(c.data.get() + c.used, s.utf16(), n * sizeof(char16_t));
    const text_ref ref = (text_ref(fill_) << (length_bits + offset_bits)) |
                         (text_ref(c.used) << length_bits) | text_ref(n);
    c.used += uint32_t(n);
    return ref;
}

void dw_table::compact_texts() {
    std::vector<chunk> old = std::move(chunks_);
    chunks_.clear();
    fill_ = 0;
    live_chars_ = dead_chars_ = 0;
    std::vector<char> is_free(capacity_, 0);
    for (uint32_t id : free_)
        is_free[id] = 1;
    for (int col = 0; col < column_count(); ++col) {
        auto& c = columns_[col];
        if (c.type != dw_type::string)
            continue;
        for (uint32_t id = 0; id < capacity_; ++id) {
            if (is_free[id] || is_null(id, col)) {
                c.texts[id] = 0;
                continue;
            }
            // Read from the old chunks while the new ones fill.
            c.texts[id] = store_text(text_in(old, c.texts[id]));
        }
    }
}

void dw_table::set_text(uint32_t id, int column, QStringView s) {
    forget_text(id, column);
    columns_[column].texts[id] = store_text(s);
    set_null_bit(id, column, false);
    // Edits that leave more dead characters than live ones (and a good many)
    // are worth a copy of the live texts.
    if (dead_chars_ > (uint64_t{1} << 20) && dead_chars_ > live_chars_)
        compact_texts();
}

void dw_table::set_integer(uint32_t id, int column, int64_t v) {
    columns_[column].ints[id] = v;
    set_null_bit(id, column, false);
}

void dw_table::set_number(uint32_t id, int column, double v) {
    columns_[column].numbers[id] = v;
    set_null_bit(id, column, false);
}

void dw_table::set(uint32_t id, int column, const dw_value& v) {
    auto& c = columns_[column];
    const auto null = [&] {
        forget_text(id, column);
        set_null_bit(id, column, true);
    };
    switch (c.type) {
        case dw_type::string:
            if (const auto* s = std::get_if<QString>(&v))
                return set_text(id, column, *s);
            return null();
        case dw_type::long_:
        case dw_type::ulong:
            if (const auto* i = std::get_if<int64_t>(&v))
                return set_integer(id, column, *i);
            return null();
        case dw_type::number:
        case dw_type::decimal:
            if (const auto* d = std::get_if<double>(&v))
                return set_number(id, column, *d);
            return null();
        case dw_type::date:
            if (const auto* d = std::get_if<QDate>(&v)) {
                c.dates[id] = *d;
                return set_null_bit(id, column, false);
            }
            return null();
        case dw_type::datetime:
            if (const auto* d = std::get_if<QDateTime>(&v)) {
                c.datetimes[id] = *d;
                return set_null_bit(id, column, false);
            }
            return null();
        case dw_type::time:
            if (const auto* t = std::get_if<QTime>(&v)) {
                c.times[id] = *t;
                return set_null_bit(id, column, false);
            }
            return null();
    }
}

dw_value dw_table::value_view(uint32_t id, int column) const {
    if (is_null(id, column))
        return {};
    const auto& c = columns_[column];
    switch (c.type) {
        case dw_type::string: {
            const QStringView s = text(id, column);
            return s.isEmpty() ? QString() : QString::fromRawData(s.data(), s.size());
        }
        case dw_type::long_:
        case dw_type::ulong:
            return c.ints[id];
        case dw_type::number:
        case dw_type::decimal:
            return c.numbers[id];
        case dw_type::date:
            return c.dates[id];
        case dw_type::datetime:
            return c.datetimes[id];
        case dw_type::time:
            return c.times[id];
    }
    return {};
}

dw_value dw_table::value(uint32_t id, int column) const {
    if (columns_[column].type == dw_type::string && !is_null(id, column))
        return text(id, column).toString();
    return value_view(id, column);
}

void dw_table::copy_cell(uint32_t id, int column, const dw_table& from, uint32_t from_id,
                         int from_column) {
    if (from.is_null(from_id, from_column)) {
        forget_text(id, column);
        return set_null_bit(id, column, true);
    }
    auto& c = columns_[column];
    const auto& f = from.columns_[from_column];
    switch (c.type) {
        case dw_type::string:
            // The characters stay where they are while they are copied
            // (chunks never move).
            return set_text(id, column, from.text(from_id, from_column));
        case dw_type::long_:
        case dw_type::ulong:
            c.ints[id] = f.ints[from_id];
            break;
        case dw_type::number:
        case dw_type::decimal:
            c.numbers[id] = f.numbers[from_id];
            break;
        case dw_type::date:
            c.dates[id] = f.dates[from_id];
            break;
        case dw_type::datetime:
            c.datetimes[id] = f.datetimes[from_id];
            break;
        case dw_type::time:
            c.times[id] = f.times[from_id];
            break;
    }
    set_null_bit(id, column, false);
}

void dw_table::copy_rows(uint32_t first, const dw_table& from,
                         const std::vector<uint32_t>& from_ids) {
    // Column by column, into rows that are new and so null already. The
    // texts copied stay where they are while new ones are written (chunks
    // never move), so a table may copy its own rows.
    for (int col = 0; col < column_count(); ++col)
        for (size_t i = 0; i < from_ids.size(); ++i)
            if (!from.is_null(from_ids[i], col))
                copy_cell(uint32_t(first + i), col, from, from_ids[i], col);
}

}  // namespace tarnvik
