#include "udw_pbl_xref.h"

#include <QDir>
#include <limits>

#include "core/library_format.h"
#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "menus/m_popup.h"
#include "runtime/busy_cursor.h"
#include "views/library_messages.h"

namespace tarnvik {

int16_t udw_pbl_xref::si_instance_cnt = 0;
std::unique_ptr<m_popup> udw_pbl_xref::im_popup;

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
    walked read;
    {
        const busy_cursor busy;
        // The walk reads every block: a large file takes seconds, which the
        // user sees and may cancel. A failed load leaves the arrays empty,
        // which empties the list too.
        unv_library& library = *inv_library;
        dw_store made;
        read = walk_rows(
            QStringLiteral("Library XRef"),
            QStringLiteral("Reading the blocks of\r\n") +
                QDir::toNativeSeparators(library.uf_get_filename()),
            made,
            [&](const unv_library::walk_progress& progress) {
                return library.uf_load_library_xref(progress);
            },
            [&](dw_store& rows) { rows.assign_records(library.xref_blocks()); });
        idw_lib_xref_objectid.ShareDataOff();
        idw_lib_xref_objectid.Reset();
        if (!read.cancelled)
            idw_lib_xref_objectid.assign_records(library.xref_libentries());
        store().take_rows(made);
        dw_store* child = nullptr;
        if (GetChild(QStringLiteral("objectid"), child) == 1 && child != nullptr)
            idw_lib_xref_objectid.ShareData(*child);
        if (!read.sorted)
            list_layout::sort_rows(*this);
        if (!columns_fitted_ && RowCount() > 0) {
            fit_columns();
            columns_fitted_ = true;
        }
    }
    // The messages come after the busy cursor, once the list shows what it
    // holds; a walk the user cancelled leaves the list empty and no message:
    // the sheet says that it is incomplete.
    emit walk_ended(read.cancelled);
    if (read.rc != 0)
        report_library_load(*inv_library, read.rc);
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
