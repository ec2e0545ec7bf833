/*
 * Runs the sheet around one entry list: it opens in the frame, binds the list to a library object
 * and keeps its size between openings. The static open_sheet takes the steps in order: the frame
 * accepts the sheet, open makes inv_library and hooks up the menu, then wf_set_filename loads
 * through that object. The list reports each load's end to show_load_end, which titles the sheet.
 * Closing undoes this, the list before the library it reads through.
 */
#include "w_s_library_dump.h"

#include <QApplication>
#include <QCloseEvent>

#include "app/unv_win_srv.h"
#include "app/w_lib_frame.h"
#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "runtime/events.h"
#include "runtime/units.h"
#include "views/library_list_sheet.h"
#include "views/sheet_activation.h"
#include "views/sheet_layout.h"
#include "views/udw_pbl_dump.h"

namespace tarnvik {

namespace {

// The sheet's size when none is stored, in window units.
constexpr int32_t initial_width = 2766;
constexpr int32_t initial_height = 1604;

}  // namespace

w_s_library_dump::w_s_library_dump(QWidget* parent)
    : QWidget(parent), dw_lib_blocks(new udw_pbl_dump(this)) {
    dw_lib_blocks->setObjectName(QStringLiteral("dw_lib_blocks"));
    dw_lib_blocks->setFrameShape(QFrame::StyledPanel);
    dw_lib_blocks->setFrameShadow(QFrame::Sunken);
    dw_lib_blocks->set_live_scroll(true);
    fill_sheet_with(*this, *dw_lib_blocks);
    setFocusProxy(dw_lib_blocks);
    connect(dw_lib_blocks, &udw_pbl_dump::load_ended, this, &w_s_library_dump::show_load_end);
}

w_s_library_dump::~w_s_library_dump() {
    // The list may outlive the library object by a moment; it must not reach it.
    dw_lib_blocks->uf_set_library(nullptr);
}

w_s_library_dump* w_s_library_dump::open_sheet(w_lib_frame& frame, const QString& as_filename) {
    auto* sheet = new w_s_library_dump;
    // Any result but 1 means the frame did not take the sheet, so it is deleted here.
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    sheet->open(frame);
    sheet->wf_set_filename(as_filename);
    return sheet;
}

void w_s_library_dump::open(w_lib_frame& frame) {
    frame.wf_set_windowstate(this);
    inv_library = std::make_unique<unv_library>();
    inv_mnu_ifc.uf_subscribe_event({QStringLiteral("ue_reload")});
    list_layout::open_list_layout(*dw_lib_blocks);

    // The initial size, then the stored one, whatever state the sheet took:
    // one opened maximized has them as its normal size.
    unv_win_srv::set_normal_size(this, units_to_pixels(QSize(initial_width, initial_height)));
    unv_win_srv().of_restoresize(this);

    on_sheet_activated(frame, this, [this] { activate(); });
    post_event(&frame, "ue_sheet_opened");
}

void w_s_library_dump::wf_set_filename(const QString& as_filename) {
    filename_ = as_filename;
    load_library_list(*this, *dw_lib_blocks, QStringLiteral("Objects"), inv_library.get(),
                      as_filename);
    // Only closeEvent resets inv_library, so null after the load means the sheet was closed
    // meanwhile and its list is left alone.
    if (!inv_library)
        return;
    // Passing through column 2 makes the step to column 1 a change even when column 1 was already
    // current; redraw is off to hide the detour.
    dw_lib_blocks->SetRedraw(false);
    dw_lib_blocks->SetColumn(2);
    dw_lib_blocks->SetColumn(1);
    dw_lib_blocks->SetRedraw(true);
}

void w_s_library_dump::show_load_end(bool cancelled) {
    setWindowTitle(library_list_title(filename_, cancelled));
}

void w_s_library_dump::activate() {
    inv_mnu_ifc.ue_activate();
    // With no focus widget the application has no keyboard focus, and the list does not ask for
    // it.
    if (QApplication::focusWidget() != nullptr)
        dw_lib_blocks->setFocus();
}

void w_s_library_dump::ue_control_getfocus() {
    inv_mnu_ifc.ue_control_getfocus();
}

void w_s_library_dump::ue_control_editaction() {
    inv_mnu_ifc.ue_control_edit();
}

void w_s_library_dump::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves everything in place; closed_ keeps a second close event from
    // repeating the teardown.
    if (!event->isAccepted() || closed_)
        return;
    closed_ = true;
    // The list lets go first, since it reads through the object that the next line destroys.
    close_library_list(*dw_lib_blocks);
    inv_library.reset();
    unv_win_srv().of_savesize(this);
    if (auto* frame = qobject_cast<w_lib_frame*>(window()))
        post_event(frame, "ue_sheet_closed");
}

}  // namespace tarnvik
