#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/datawindow/dw_store.h"
#include "views/udw_pbl_blocks.h"

namespace tarnvik {

// The block cross-reference of a library ("dw_lib_xref_block"): one row per
// whole 512-byte block of the file with its number, tag, sequence, owner and
// links (block numbers). The owner column shows the owner's name through the
// drop-down "dddw_lib_xref_objectid", whose rows the list's owner store holds
// and shares into the column's drop-down child. A row's block lies at file
// offset (blockid - 1) * 512.
class udw_pbl_xref : public udw_pbl_blocks {
    Q_OBJECT
public:
    explicit udw_pbl_xref(QWidget* parent = nullptr);
    ~udw_pbl_xref() override;

    // The widening of the block id and owner columns that the first reload
    // listing rows makes, measured here (the reload measures the owners'
    // names on its job).
    void fit_columns();

    // The memory a reload may give the list's rows and the library's records
    // of its blocks: `bytes`, or where 0 (the default) a quarter of what the
    // process can hold (see base/heap_memory.h). A file with more blocks than
    // that holds lists its first ones and says so. Tests make it small.
    static void set_memory_budget(int64_t bytes);
    // Runs on a load's thread once the rows are made of what the load's own
    // library object read, with that object; none by default. Tests see
    // what the object still holds while the rows are sorted. Set it while no
    // load runs.
    static void set_filled_hook(std::function<void(const unv_library&)> hook);

    // With the owners and their drop-down's index.
    void let_go_of_rows() override;

    // The owners: one row per owner, the primary of the drop-down's rows.
    dw_store idw_lib_xref_objectid;

    // Class-wide: the lists of the class alive and their context menu.
    static int16_t si_instance_cnt;
    static std::unique_ptr<m_popup> im_popup;

protected:
    // A reload (see udw_library_list) reads the bound library's
    // cross-reference again: the block rows and the owner rows made from the
    // walk's records off the window's thread, with the drop-down's index of
    // the owners and the measure of their names the first load's fit needs,
    // and taken by the list in one step, the owners shared into the
    // drop-down; the rows sorted by the list's sort order on the job. A Cancel leaves the list
    // empty. A file without a library empties the list and says so; a damaged one says so once.
    // Without a bound library nothing happens. The first load that lists
    // rows, which follows the widths its sheet stored, widens the block id
    // column to the widest id a block can have and the owner column to the
    // widest owner name it shows, each in the font the column is painted in
    // and no wider than the list shows at once; a wider column stays as it
    // is.
    std::optional<load_plan> plan_load() override;
    row_block block_of_row(int32_t row) const override;
    m_popup* popup_menu() const override { return im_popup.get(); }

private:
    void fit_block_column();
    // Gives the owners' store the rows of `owners`, which takes the old
    // ones with their index, and shares them into the owner column's
    // drop-down: the one way owners reach the drop-down.
    void hand_over_owners(dw_store& owners);

    bool columns_fitted_ = false;
};

}  // namespace tarnvik
