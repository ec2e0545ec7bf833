/*
 * Supplies its base class with a plan for loading a library's node blocks: read them, fill a store
 * with rows, then sort if needed. Lists of the class share one counted context menu.
 */
#include "udw_pbl_xnod.h"

#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "menus/m_popup.h"
#include "views/library_messages.h"

namespace tarnvik {

int16_t udw_pbl_xnod::si_instance_cnt = 0;
std::unique_ptr<m_popup> udw_pbl_xnod::im_popup;

udw_pbl_xnod::udw_pbl_xnod(QWidget* parent)
    : udw_pbl_blocks(QStringLiteral("dw_lib_xnod_block"), parent) {
    if (si_instance_cnt == 0)
        im_popup = std::make_unique<m_popup>();
    ++si_instance_cnt;
}

udw_pbl_xnod::~udw_pbl_xnod() {
    // The count drops before the test, so the last list destroyed frees the menu.
    if (--si_instance_cnt == 0)
        im_popup.reset();
}

std::optional<udw_library_list::load_plan> udw_pbl_xnod::plan_load() {
    // Shared ownership keeps the records alive until fill has run.
    auto library = std::make_shared<unv_library>();
    std::optional<load_plan> plan =
        plan_reading(library, library, QStringLiteral("node blocks"),
                     [](unv_library& read, const unv_library::walk_progress& progress) {
                         return read.uf_load_library_xnod(progress);
                     });
    if (!plan)
        return std::nullopt;
    plan->fill = [library](dw_store& rows) { rows.assign_records(library->xnod_blocks()); };
    plan->take = [this](const load_result& read) {
        // An order by expression can't be sorted in the load's store, so the list sorts here.
        if (read.rc == 1 && !read.sorted)
            list_layout::sort_rows(*this);
    };
    return plan;
}

udw_pbl_blocks::row_block udw_pbl_xnod::block_of_row(int32_t row) const {
    // The column holds the offset itself, past 2 GiB too.
    const auto offset =
        static_cast<int64_t>(store().GetItemNumber(row, QStringLiteral("nodeoffset")));
    // A nodeoffset of 1024 gives {1024, 1024}: no block number is derived.
    return {offset, offset};
}

}  // namespace tarnvik
