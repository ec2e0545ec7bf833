#pragma once

#include <cstdint>
#include <memory>

#include "views/udw_pbl_blocks.h"

namespace tarnvik {

// The directory node blocks of a library ("dw_lib_xnod_block"): one row per
// node block in the order of the walk of the node tree (a node, its left
// subtree, its right subtree), with its file offset, tag, free space, entry
// count, first and last entry names and the file offsets of the nodes it
// links to. A row's block lies at its nodeoffset.
class udw_pbl_xnod : public udw_pbl_blocks {
    Q_OBJECT
public:
    explicit udw_pbl_xnod(QWidget* parent = nullptr);
    ~udw_pbl_xnod() override;

    // Class-wide: the lists of the class alive and their context menu, apart
    // from the cross-reference lists' one.
    static int16_t si_instance_cnt;
    static std::unique_ptr<m_popup> im_popup;

protected:
    // A reload (see udw_library_list) reads the bound library's node blocks
    // again, sorted by the list's sort order. A Cancel leaves the list
    // empty. A file without a library empties the list and says so; a
    // damaged tree says so once. Without a bound library nothing happens.
    std::optional<load_plan> plan_load() override;
    row_block block_of_row(int32_t row) const override;
    m_popup* popup_menu() const override { return im_popup.get(); }
};

}  // namespace tarnvik
