#include "udw_pbl_xref.h"

#include <algorithm>
#include <limits>

#include "base/heap_memory.h"
#include "core/library_format.h"
#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "menus/m_popup.h"
#include "runtime/datawindow/dw_painter.h"
#include "runtime/dialogs.h"
#include "views/library_messages.h"

namespace tarnvik {

int16_t udw_pbl_xref::si_instance_cnt = 0;
std::unique_ptr<m_popup> udw_pbl_xref::im_popup;

namespace {

// The column that shows each block's owner through the drop-down.
const QString owner_object = QStringLiteral("objectid");

int64_t memory_budget = 0;
std::function<void(const unv_library&)> filled_hook;

// The most blocks a reload of `list` keeps rows of. Each costs the library's
// record, twice over while its array grows, and the list's row: a number or
// a short text in each column, its key and its place in a buffer, with as
// much again for sorting; a quarter of what the process can hold leaves the
// rest of the program its room, however many blocks the file claims.
int64_t block_limit(const dw_store& list) {
    const int64_t budget = memory_budget > 0 ? memory_budget : memory_the_process_can_hold() / 4;
    const auto record = static_cast<int64_t>(sizeof(s_xref_block));
    const int64_t row = 2 * (int64_t{list.column_count()} * 16 + 16);
    return std::max<int64_t>(budget / (2 * record + row), 1);
}

}  // namespace

udw_pbl_xref::udw_pbl_xref(QWidget* parent)
    : udw_pbl_blocks(QStringLiteral("dw_lib_xref_block"), parent) {
    idw_lib_xref_objectid.SetDataObject(QStringLiteral("dddw_lib_xref_objectid"));
    if (si_instance_cnt == 0)
        im_popup = std::make_unique<m_popup>();
    ++si_instance_cnt;
}

udw_pbl_xref::~udw_pbl_xref() {
    if (--si_instance_cnt == 0)
        im_popup.reset();
}

std::optional<udw_library_list::load_plan> udw_pbl_xref::plan_load() {
    // What the load reads and makes, its own library object among them. The
    // owners' rows are made with the blocks', off the window's thread, and
    // so is what the window would otherwise work out of them as it takes
    // them, a second or more for a million owners: the drop-down's index of
    // their ids, and the first load's measure of their names.
    struct read_state {
        unv_library library;
        dw_store owners;
        dw_store no_owners;                    // what the drop-down takes after a Cancel
        unv_library::xref_extent_info extent;  // what the walk kept of the file
        double owner_width = 0;                // the widest name, in pixels
    };
    auto state = std::make_shared<read_state>();
    state->owners.SetDataObject(idw_lib_xref_objectid.DataObject());
    state->no_owners.SetDataObject(idw_lib_xref_objectid.DataObject());
    const dw_object* owner_column = store().definition().object(owner_object);
    const QString data_column =
        owner_column != nullptr ? owner_column->properties.value(u"dddw.datacolumn") : QString();
    const QString display_column =
        owner_column != nullptr ? owner_column->properties.value(u"dddw.displaycolumn") : QString();
    const bool fit = !columns_fitted_;
    // A font of the job's own: one the window paints with is not to be
    // measured with on another thread.
    const QFont owner_font = fit ? measuring_font(owner_object) : QFont();
    const int64_t limit = block_limit(store());
    // The walk reads every block: a large file takes seconds, which the user
    // sees and may cancel. A failed load leaves the arrays empty, which
    // empties the list too.
    std::optional<load_plan> planned = plan_reading(
        std::shared_ptr<unv_library>(state, &state->library), state, QStringLiteral("blocks"),
        [limit](unv_library& library, const unv_library::walk_progress& progress) {
            library.set_xref_block_limit(limit);
            return library.uf_load_library_xref(progress);
        });
    if (!planned)
        return std::nullopt;
    load_plan& plan = *planned;
    // The scan of every block, the walk of the node tree from the root, then
    // the walk of each entry's chain.
    plan.steps = {QStringLiteral("every block"), QStringLiteral("the node blocks"),
                  QStringLiteral("the entries' chains")};
    const QString filename = plan.file;
    plan.fill = [state, data_column, display_column, fit, owner_font](dw_store& rows) {
        unv_library& library = state->library;
        rows.assign_records(library.xref_blocks());
        state->owners.assign_records(library.xref_libentries());
        // The rows hold what the records said: the records go before the
        // rows are sorted, which needs room of its own (a million blocks
        // make a hundred megabytes of records).
        state->extent = library.xref_extent();
        library.release_xref();
        if (filled_hook)
            filled_hook(library);
        dw_store& owners = state->owners;
        owners.index_dropdown(data_column);
        if (const int column = owners.column_number(display_column); fit && column > 0) {
            // Every name the column can show, as its drop-down shows it.
            state->owner_width =
                dw_widest_text_width(owner_font, owners.RowCount(), [&owners, column](int64_t i) {
                    return owners.GetItemString(int32_t(i + 1), column);
                });
        }
    };
    plan.take = [this, state, fit](const load_result& read) {
        // A cancelled or failed load lists no owner either. The old owners
        // go with the load's state, off the window's thread, and the new
        // ones come with their index.
        hand_over_owners(read.cancelled || read.out_of_memory ? state->no_owners : state->owners);
        // The job sorted the rows unless the order reads more than their
        // columns, or the user gave one after the job had sorted them.
        if (!read.sorted)
            list_layout::sort_rows(*this);
        if (fit && RowCount() > 0) {
            fit_block_column();
            widen_to_width(owner_object, state->owner_width);
            columns_fitted_ = true;
        }
    };
    // The messages come once the list shows what it holds; a walk the user
    // cancelled leaves the list empty and no message: the sheet says that
    // it is incomplete.
    plan.report = [state, filename](const load_result& read) {
        if (!report_load(read, state->library, QStringLiteral("blocks")))
            return;
        // Blocks counted from the file's start, which a library appended off
        // their grid does not lie on: its damage is told above all the same,
        // from walks at its own offsets.
        if (const QString off_grid = off_grid_library_text(filename, state->library.lib_offset());
            !off_grid.isEmpty())
            message_box(QStringLiteral("Library"), off_grid, msg_icon::information);
        // A list that holds the first blocks only says so, with how many and
        // why.
        const auto& extent = state->extent;
        if (extent.why != unv_library::xref_extent_info::cut::none)
            message_box(
                QStringLiteral("Library"),
                unlisted_blocks_text(filename, extent.held, extent.file_blocks,
                                     extent.why == unv_library::xref_extent_info::cut::limit),
                msg_icon::exclamation);
    };
    return planned;
}

void udw_pbl_xref::set_memory_budget(int64_t bytes) {
    memory_budget = std::max<int64_t>(bytes, 0);
}

void udw_pbl_xref::set_filled_hook(std::function<void(const unv_library&)> hook) {
    filled_hook = std::move(hook);
}

void udw_pbl_xref::let_go_of_rows() {
    udw_pbl_blocks::let_go_of_rows();
    auto gone = std::make_shared<dw_store>();
    if (gone->SetDataObject(idw_lib_xref_objectid.DataObject()) != 1)
        return;
    // The drop-down shares the empty owners, and its index of the old ones
    // goes with them.
    hand_over_owners(*gone);
    free_later(std::move(gone));
}

void udw_pbl_xref::hand_over_owners(dw_store& owners) {
    idw_lib_xref_objectid.ShareDataOff();
    idw_lib_xref_objectid.exchange_rows(owners);
    dw_store* child = nullptr;
    if (GetChild(owner_object, child) == 1 && child != nullptr)
        idw_lib_xref_objectid.ShareData(*child);
}

void udw_pbl_xref::fit_columns() {
    fit_block_column();
    // The owners' names, which the list is read for, from the drop-down's
    // rows: one per owner, where the list has one per block.
    widen_to_show(owner_object, painted_texts(owner_object));
}

void udw_pbl_xref::fit_block_column() {
    // Block numbers go up to the largest 32-bit number (see the cross-reference
    // walk); every id shows whole once the widest of them does.
    widen_to_show(QStringLiteral("blockid"),
                  {QString::number(std::numeric_limits<int32_t>::max())});
}

udw_pbl_blocks::row_block udw_pbl_xref::block_of_row(int32_t row) const {
    const auto blockid =
        static_cast<int64_t>(store().GetItemNumber(row, QStringLiteral("blockid")));
    return {blockid, (blockid - 1) * library_format::block_size};
}

}  // namespace tarnvik
