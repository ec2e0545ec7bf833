#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/library_damage.h"
#include "core/s_libentry.h"

namespace tarnvik {

// The rows of one library whose chain its load found running into another
// entry's (see unv_library::entry_damage), found again by a row's first block
// and name. Made where the load runs, off the window's thread: a crafted
// library damages every one of hundreds of thousands of rows, and the window
// only takes the table.
class damaged_rows {
public:
    damaged_rows() = default;
    // The damaged of `rows`, whose damage `damage` holds side by side.
    damaged_rows(const std::vector<s_libentry>& rows, const std::vector<library_damage>& damage);

    bool empty() const { return rows_.empty(); }
    // The damage of the row whose chain starts at `first_block` under `name`;
    // null for a row the load found sound.
    const library_damage* find(int64_t first_block, const QString& name) const;

private:
    struct row {
        int64_t first_block = 0;
        QString name;
        library_damage damage;
    };
    std::vector<row> rows_;  // by first block, then by name
};

}  // namespace tarnvik
