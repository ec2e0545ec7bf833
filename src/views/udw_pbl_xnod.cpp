#include "udw_pbl_xnod.h"

#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "menus/m_popup.h"
#include "runtime/busy_cursor.h"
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
    if (--si_instance_cnt == 0)
        im_popup.reset();
}

void udw_pbl_xnod::ue_reload() {
    udw_base::ue_reload();
    if (inv_library == nullptr)
        return;
    int16_t rc = 0;
    {
        const busy_cursor busy;
        rc = inv_library->uf_load_library_xnod();
        assign_records(inv_library->xnod_blocks());
        list_layout::sort_rows(*this);
    }
    report_library_load(*inv_library, rc);
}

udw_pbl_blocks::row_block udw_pbl_xnod::block_of_row(int32_t row) const {
    // The column holds the offset itself, past 2 GiB too.
    const auto offset =
        static_cast<int64_t>(store().GetItemNumber(row, QStringLiteral("nodeoffset")));
    return {offset, offset};
}

}  // namespace tarnvik
