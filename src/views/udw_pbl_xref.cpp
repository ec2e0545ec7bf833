#include "udw_pbl_xref.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "base/heap_memory.h"
#include "core/library_format.h"
#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "menus/m_popup.h"
#include "runtime/busy_cursor.h"
#include "runtime/dialogs.h"
#include "views/library_messages.h"
#include "views/library_walk_progress.h"

namespace tarnvik {

int16_t udw_pbl_xref::si_instance_cnt = 0;
std::unique_ptr<m_popup> udw_pbl_xref::im_popup;

namespace {

std::function<void()> rows_made_hook;
int64_t memory_budget = 0;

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

// Whether `criteria` order the rows by columns of `list` alone, so that the
// order is the same in any store of the rows; not an expression, which may
// read what only the list has (its drop-down's rows, its current row).
bool sorts_by_columns(const dw_store& list, const QString& criteria) {
    if (criteria == u"?")
        return false;
    const QStringList entries = split_sort_entries(criteria);
    return std::all_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return list.column_number(split_sort_entry(entry).text) > 0;
    });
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

void udw_pbl_xref::ue_reload() {
    // A reload under way reads the file as it is already.
    if (walking())
        return;
    udw_base::ue_reload();
    if (inv_library == nullptr)
        return;
    int16_t rc = 0;
    bool cancelled = false;
    bool out_of_memory = false;
    {
        const busy_cursor busy;
        // The walk reads every block: a large file takes seconds, which the
        // user sees and may cancel.
        library_walk_progress walk(*this, QStringLiteral("Library XRef"),
                                   QStringLiteral("Reading the blocks of\r\n") +
                                       QDir::toNativeSeparators(inv_library->uf_get_filename()));
        walk_ = &walk;
        // The block rows are made with the walk, off this thread, in a store
        // of the list's definition: millions of rows took this thread a
        // second, with the window standing still and Cancel dead. An order
        // by columns alone comes out the same in that store, so the rows are
        // sorted there too and come in it; an order by an expression, which
        // may read what only the list has, is made here by the list's sort.
        dw_store made;
        made.SetDataObject(DataObject());
        const QString order = store().sort_criteria();
        const bool sorted_there = sorts_by_columns(store(), order) && made.SetSort(order) == 1;
        unv_library& library = *inv_library;
        library.set_xref_block_limit(block_limit(made));
        try {
            walk.run([&](const unv_library::walk_progress& progress) {
                rc = library.uf_load_library_xref(progress);
                // A failed load left the arrays empty, which empties the list too.
                // The rows of millions of blocks take seconds after the walk: the
                // window says so, where its bar would stand at the walk's end.
                if (!walk.cancelled()) {
                    walk.making(QStringLiteral("Making the rows..."));
                    made.assign_records(library.xref_blocks());
                }
                if (sorted_there && !walk.cancelled())
                    made.Sort();
                if (rows_made_hook)
                    rows_made_hook();
            });
        } catch (const std::bad_alloc&) {
            // The limit is a share of what the process can hold, not a
            // promise: where the system has less to give (other programs
            // hold it), the walk or the rows end here, the list stays empty
            // and the user hears why.
            out_of_memory = true;
            library.release_xref();
            made.Reset();
            rc = 0;
        }
        // A Cancel after the walk, while the rows were made, ends the reload
        // as one during the walk does.
        cancelled = walk.cancelled();
        if (cancelled)
            rc = 0;
        walk_ = nullptr;
        idw_lib_xref_objectid.ShareDataOff();
        idw_lib_xref_objectid.Reset();
        if (cancelled)
            made.Reset();
        else
            idw_lib_xref_objectid.assign_records(library.xref_libentries());
        store().take_rows(made);
        dw_store* child = nullptr;
        if (GetChild(QStringLiteral("objectid"), child) == 1 && child != nullptr)
            idw_lib_xref_objectid.ShareData(*child);
        if (!sorted_there)
            list_layout::sort_rows(*this);
        if (!columns_fitted_ && RowCount() > 0) {
            fit_columns();
            columns_fitted_ = true;
        }
    }
    // The messages come after the busy cursor, once the list shows what it
    // holds; a walk the user cancelled leaves the list empty and no message:
    // the sheet says that it is incomplete.
    emit walk_ended(cancelled);
    const QString filename = inv_library->uf_get_filename();
    if (out_of_memory && !cancelled) {
        message_box(QStringLiteral("Library"), blocks_beyond_memory_text(filename),
                    msg_icon::stop_sign);
        return;
    }
    if (rc != 0)
        report_library_load(*inv_library, rc);
    // A list that holds the first blocks only says so, with how many and why.
    const auto& extent = inv_library->xref_extent();
    if (rc == 1 && extent.why != unv_library::xref_extent_info::cut::none)
        message_box(QStringLiteral("Library"),
                    unlisted_blocks_text(filename, extent.held, extent.file_blocks,
                                         extent.why == unv_library::xref_extent_info::cut::limit),
                    msg_icon::exclamation);
}

void udw_pbl_xref::set_memory_budget(int64_t bytes) {
    memory_budget = std::max<int64_t>(bytes, 0);
}

void udw_pbl_xref::set_rows_made_hook(std::function<void()> hook) {
    rows_made_hook = std::move(hook);
}

void udw_pbl_xref::fit_columns() {
    // Block numbers go up to the largest 32-bit number (see the cross-reference
    // walk); every id shows whole once the widest of them does.
    widen_to_show(QStringLiteral("blockid"),
                  {QString::number(std::numeric_limits<int32_t>::max())});
    // The owners' names, which the list is read for, from the drop-down's
    // rows: one per owner, where the list has one per block.
    widen_to_show(QStringLiteral("objectid"), painted_texts(QStringLiteral("objectid")));
}

udw_pbl_blocks::row_block udw_pbl_xref::block_of_row(int32_t row) const {
    const auto blockid =
        static_cast<int64_t>(store().GetItemNumber(row, QStringLiteral("blockid")));
    return {blockid, (blockid - 1) * library_format::block_size};
}

}  // namespace tarnvik
