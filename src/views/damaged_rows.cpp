#include "damaged_rows.h"

#include <algorithm>
#include <tuple>

#include "base/heap_memory.h"
#include "runtime/datawindow/dw_interrupt.h"

namespace tarnvik {

damaged_rows::damaged_rows(const std::vector<s_libentry>& rows,
                           const std::vector<library_damage>& damage) {
    // Made in a list's load, on its thread: a Cancel stops it as it stops
    // the fill (see dw_interrupt.h).
    dw_interrupt_ticker ticker;
    for (std::size_t i = 0; i < rows.size() && i < damage.size(); ++i) {
        ticker.tick();
        if (damage[i].sound())
            continue;
        // The rows grow with the damage read, asking as they move into more
        // room: a million damaged rows move tens of megabytes at a time.
        room_for_one_more_while_still_wanted(rows_, [] {
            dw_check_interrupt();
            return true;
        });
        // The offset's 32 bits as an unsigned number, as the rows show it.
        rows_.push_back(
            {static_cast<uint32_t>(rows[i].ul_offset), rows[i].s_objectname, damage[i]});
    }
    // Stable: of two rows alike, the first keeps its damage.
    const auto before = [](const row& a, const row& b) {
        return std::tie(a.first_block, a.name) < std::tie(b.first_block, b.name);
    };
    dw_interruptible_stable_sort(rows_.begin(), rows_.end(), before);
}

const library_damage* damaged_rows::find(int64_t first_block, const QString& name) const {
    const auto found = std::lower_bound(
        rows_.begin(), rows_.end(), std::tie(first_block, name),
        [](const row& r, const auto& key) { return std::tie(r.first_block, r.name) < key; });
    if (found == rows_.end() || found->first_block != first_block || found->name != name)
        return nullptr;
    return &found->damage;
}

}  // namespace tarnvik
