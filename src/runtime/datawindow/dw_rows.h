#pragma once

#include "dw_value.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarnvik {

class dw_store;

// One row: its values in table order and its place in the list's order.
struct dw_row {
    int64_t key = 0;
    std::vector<dw_value> values;
};

using dw_row_list = std::vector<std::unique_ptr<dw_row>>;

// The rows of a store, shared by the stores that ShareData joins. The primary
// and the filter buffer are each ordered by `key`, so that rows a filter hid
// come back where they were; Sort() renumbers the keys.
struct dw_rows {
    dw_row_list primary;
    dw_row_list filtered;
    dw_row_list deleted;
    int64_t next_key = 0;
    // Every store that shows these rows; they all hear of changes. The owner
    // made them; the others came through ShareData.
    std::vector<QPointer<dw_store>> users;
    QPointer<dw_store> owner;

    static constexpr int64_t gap = 1024;

    // A key after every row there is.
    int64_t append_key() {
        next_key += gap;
        return next_key;
    }
    // Primary rows first in their order, then the filtered rows: the order
    // after a sort.
    void renumber_after_sort();
    // The primary and filtered rows merged by key: the list with no filter.
    std::vector<dw_row*> in_list_order() const;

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
    // room for `count` keys right before `row`; the run of those keys.
    key_run renumber_with_room(const dw_row* row, size_t count);
};

}  // namespace tarnvik
