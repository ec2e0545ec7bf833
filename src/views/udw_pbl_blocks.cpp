/*
 * Gives a block list its context menu and carries out the actions chosen there. Mouse and keyboard
 * both end in popup_at, which hands the shared menu this list before showing it. The actions take
 * no row argument: each block action asks current_block() again when it runs, so the current row
 * has to be set before the menu opens. Subclasses supply the menu and turn a row into a block
 * value and file offset; the bytes are then read from the bound library's file.
 */
#include "udw_pbl_blocks.h"

#include <QCursor>
#include <QDir>
#include <QKeyEvent>

#include "app/globals.h"
#include "app/sheet_openers.h"
#include "app/unv_filesystem.h"
#include "app/w_lib_frame.h"
#include "core/block_export.h"
#include "core/library_damage.h"
#include "core/unv_library.h"
#include "menus/m_popup.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "views/library_messages.h"
#include "views/list_popup.h"
#include "views/object_info_action.h"

namespace tarnvik {

namespace {

const QString export_title = QStringLiteral("Export Object");

// The text of a failed export: the file, the block and why.
QString export_failure_text(const QString& filename, const block_export& what, int64_t value,
                            int64_t offset) {
    // Built once for both wordings: value 12 at offset 6144 gives "12 (offset 6144)".
    const QString block = QStringLiteral("%1 (offset %2)").arg(value).arg(offset);
    QString text = QDir::toNativeSeparators(filename) + QStringLiteral("\r\n");
    text +=
        what.what == block_export::kind::chain
            ? QStringLiteral("The chain of data blocks from block %1 cannot be read.").arg(block)
            : QStringLiteral("The block %1 cannot be read whole.").arg(block);
    // The reason follows on a line of its own only when the read recorded damage; otherwise the
    // text ends with the block.
    if (!what.damage.sound())
        text += QStringLiteral("\r\n") + damage_message(what.damage, damage_context::object);
    return text;
}

}  // namespace

udw_pbl_blocks::udw_pbl_blocks(const QString& data_object, QWidget* parent)
    : udw_library_list(parent) {
    SetDataObject(data_object);
    SetRowFocusIndicator(dw_focus_indicator::focus_rect);
    setFocusPolicy(Qt::StrongFocus);
}

udw_pbl_blocks::~udw_pbl_blocks() = default;

int32_t udw_pbl_blocks::rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    udw_base::rbuttonup(xpos, ypos, row, dwo);
    if (says_loading(QStringLiteral("Library")))
        return 1;
    const bool on_row = row >= 1 && row <= RowCount();
    // Must come before the menu opens, since the actions work on the current row and not on the
    // clicked one.
    if (on_row)
        SetRow(row);
    popup_at(QCursor::pos(), on_row);
    return 1;
}

int32_t udw_pbl_blocks::ue_popup() {
    if (says_loading(QStringLiteral("Library")))
        return 1;
    popup_at(QCursor::pos(), current_block().has_value());
    return 1;
}

void udw_pbl_blocks::popup_at(QPoint global, bool on_row) {
    m_popup* menu = popup_menu();
    if (menu == nullptr)
        return;
    menu->mf_set_dw(this, on_row);
    menu->popmenu(global);
}

void udw_pbl_blocks::keyPressEvent(QKeyEvent* event) {
    // While a load runs even a menu key goes to the base class, which answers that the list is
    // loading.
    if (!is_menu_key(*event) || loading()) {
        udw_library_list::keyPressEvent(event);
        return;
    }
    event->accept();
    popup_at(keyboard_popup_point(*this, GetColumnName()), current_block().has_value());
}

int32_t udw_pbl_blocks::getfocus() {
    udw_base::getfocus();
    QWidget* window = nullptr;
    if (of_getparent(window) == 1)
        trigger_event(window, "ue_control_getfocus");
    return 0;
}

int32_t udw_pbl_blocks::editaction() {
    udw_base::editaction();
    QWidget* window = nullptr;
    if (of_getparent(window) == 1)
        trigger_event(window, "ue_control_editaction");
    return 0;
}

int32_t udw_pbl_blocks::rowfocuschanged(int32_t currentrow) {
    // Calls dw_control directly, passing over the overrides of the classes between.
    return dw_control::rowfocuschanged(currentrow);
}

std::optional<udw_pbl_blocks::row_block> udw_pbl_blocks::current_block() const {
    const int32_t row = GetRow();
    // Rows count from 1, so an empty list (RowCount() 0) fails this test for every row number.
    if (row < 1 || row > RowCount())
        return std::nullopt;
    return block_of_row(row);
}

// ---- row actions ----

void udw_pbl_blocks::ue_export() {
    const auto block = current_block();
    if (!block || bound_library() == nullptr)
        return;
    const QString proposed = QStringLiteral("Start_at_block_%1.raw").arg(block->value);
    const QString filename = bound_library()->uf_get_filename();
    // Reads by file name and offset, so the bound library object supplies only the name.
    const block_export what = read_block_export(filename, block->offset);
    if (what.result == 1)
        unv_filesystem().uf_blob_saveas(proposed, proposed, what.bytes);
    else
        message_box(export_title, export_failure_text(filename, what, block->value, block->offset),
                    msg_icon::stop_sign);
    // Reached after a save and after a failure message alike, but not when there was no block to
    // export.
    setFocus();
}

void udw_pbl_blocks::ue_dumpblock() {
    const auto block = current_block();
    w_lib_frame* frame = gw_frame();
    // A row value of 0 or less opens no dump, though ue_export does not turn such a row away.
    if (!block || block->value <= 0 || bound_library() == nullptr || frame == nullptr)
        return;
    sheet_openers::open_request(
        *frame, dump_block_request{bound_library()->uf_get_filename(), block->offset, this});
}

void udw_pbl_blocks::ue_object_info() {
    if (bound_library() != nullptr)
        open_object_info(bound_library()->uf_get_filename());
}

}  // namespace tarnvik
