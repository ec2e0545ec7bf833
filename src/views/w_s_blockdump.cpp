#include "w_s_blockdump.h"

#include <QFileInfo>
#include <QTextEdit>

#include "app/w_lib_frame.h"
#include "base/regular_file.h"
#include "controls/ucst_ms_rte.h"
#include "core/unv_block_reader.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/window_state.h"
#include "views/library_messages.h"
#include "views/sheet_activation.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {

namespace {

const QString message_title = QStringLiteral("Block Dump");

// Why the first block of `as_filename` could not be read, under its name;
// `system` is the system's reason for the failed read, if it gave one.
QString unreadable_text(const QString& as_filename, const QString& system) {
    if (const QString why = unreadable_file_text(as_filename); !why.isEmpty())
        return why;
    if (const QString other = not_a_file_text(as_filename, kind_of_file(as_filename));
        !other.isEmpty())
        return other;
    if (QFileInfo(as_filename).size() == 0)
        return as_filename + QStringLiteral("\r\nis empty.");
    return cannot_be_read_text(as_filename, system);
}

}  // namespace

w_s_blockdump::w_s_blockdump(QWidget* parent) : block_dump_view(parent, {}) {
    setObjectName(QStringLiteral("w_s_blockdump"));
    setAttribute(Qt::WA_DeleteOnClose);
    for (ucst_ms_rte* pane : {uo_offset, uo_hexdata, uo_data})
        connect(pane, &ucst_ms_rte::rte_selectionchanged, this,
                [this] { inv_mnu_ifc.ue_control_edit(); });
    // The navigator takes the focus in its field, a pane in its edit.
    setTabOrder(uo_long_edit->sle_value, uo_offset->il_hwnd);
    setTabOrder(uo_offset->il_hwnd, uo_hexdata->il_hwnd);
    setTabOrder(uo_hexdata->il_hwnd, uo_data->il_hwnd);
    resize(design_size());
}

w_s_blockdump::~w_s_blockdump() = default;

QSize w_s_blockdump::sizeHint() const {
    return design_size();
}

w_s_blockdump* w_s_blockdump::open_sheet(w_lib_frame& frame, const QString& as_filename) {
    auto* sheet = new w_s_blockdump;
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    sheet->open(frame);
    sheet->wf_set_filename(as_filename);
    sheet->wf_create_block_reader();
    if (sheet->wf_read_block(0) == 1)
        return sheet;
    // Empty panes would tell the user nothing: the sheet goes and says why.
    const QString system = sheet->inv_block_reader->last_system_error();
    window_of(sheet)->close();
    message_box(message_title, unreadable_text(as_filename, system), msg_icon::stop_sign);
    return nullptr;
}

void w_s_blockdump::open(w_lib_frame& frame) {
    // One empty name: no subscribed frame item is served here.
    inv_mnu_ifc.uf_subscribe_event({QString()});
    on_sheet_activated(frame, this, [this] { inv_mnu_ifc.ue_activate(); });
    post_event(&frame, "ue_sheet_opened");
}

void w_s_blockdump::wf_set_filename(const QString& as_filename) {
    is_filename = as_filename;
}

void w_s_blockdump::wf_create_block_reader() {
    auto reader = std::make_shared<unv_block_reader>();
    reader->uf_set_filename(is_filename);
    clear_block();
    uo_long_edit->uf_set_value(0);
    wf_set_block_reader(std::move(reader));
}

}  // namespace tarnvik
