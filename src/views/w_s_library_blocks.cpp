/*
 * Shows one block list of a library in a sheet of the frame; the two sheets at the end differ only
 * in the list they create and the name it is shown under. Opening runs from a static open_sheet
 * through open_in, which has the frame take the sheet, sets it up and then starts the load. The
 * end of the load comes back as a signal and sets the title. Closing shuts the list down, drops
 * the library object and tells the frame.
 */
#include "w_s_library_blocks.h"

#include <QApplication>
#include <QCloseEvent>
#include <utility>

#include "app/unv_win_srv.h"
#include "app/w_lib_frame.h"
#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "runtime/events.h"
#include "runtime/units.h"
#include "views/library_list_sheet.h"
#include "views/sheet_activation.h"
#include "views/sheet_layout.h"
#include "views/udw_pbl_xnod.h"
#include "views/udw_pbl_xref.h"

namespace tarnvik {

namespace {

// The sheet's size when none is stored, in window units.
constexpr int32_t initial_width = 1870;
constexpr int32_t initial_height = 1568;

}  // namespace

w_s_library_blocks::w_s_library_blocks(udw_pbl_blocks* list, QString shown, QWidget* parent)
    : QWidget(parent), dw_lib(list), shown_(std::move(shown)) {
    // The derived constructors make the list without a parent; from here the sheet owns it and Qt
    // deletes it with the sheet.
    dw_lib->setParent(this);
    dw_lib->setObjectName(QStringLiteral("dw_lib"));
    dw_lib->setFrameShape(QFrame::StyledPanel);
    dw_lib->setFrameShadow(QFrame::Sunken);
    dw_lib->set_live_scroll(true);
    fill_sheet_with(*this, *dw_lib);
    setWindowTitle(QStringLiteral("Library XRef"));
    // The parameter was moved from in the initializer list, so the text is read from the member.
    dw_lib->setAccessibleName(shown_);
    setFocusProxy(dw_lib);
    connect(dw_lib, &udw_pbl_blocks::load_ended, this, &w_s_library_blocks::show_load_end);
}

// Members are destroyed before the QWidget base deletes its children, so inv_library goes while
// dw_lib still exists.
w_s_library_blocks::~w_s_library_blocks() {
    // The list may outlive the library object by a moment; it must not reach it.
    dw_lib->uf_set_library(nullptr);
}

bool w_s_library_blocks::open_in(w_lib_frame& frame, w_s_library_blocks* sheet,
                                 const QString& as_filename) {
    // A sheet the frame does not take is deleted here: after false the caller must not use its
    // pointer, and open_sheet returns null instead.
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return false;
    }
    // This order is needed: open creates the library object whose pointer wf_set_filename hands to
    // the load.
    sheet->open(frame);
    sheet->wf_set_filename(as_filename);
    return true;
}

void w_s_library_blocks::open(w_lib_frame& frame) {
    frame.wf_set_windowstate(this);
    inv_library = std::make_unique<unv_library>();
    inv_mnu_ifc.uf_subscribe_event({QStringLiteral("ue_reload")});
    list_layout::open_list_layout(*dw_lib, {.alternate_rowcolor = false});

    // The initial size, then the stored one, whatever state the sheet took:
    // one opened maximized has them as its normal size.
    unv_win_srv::set_normal_size(this, units_to_pixels(QSize(initial_width, initial_height)));
    unv_win_srv().of_restoresize(this);

    on_sheet_activated(frame, this, [this] { activate(); });
    post_event(&frame, "ue_sheet_opened");
}

void w_s_library_blocks::wf_set_filename(const QString& as_filename) {
    // Stored before the load starts, because show_load_end builds the title from it.
    filename_ = as_filename;
    load_library_list(*this, *dw_lib, shown_, inv_library.get(), as_filename);
}

void w_s_library_blocks::show_load_end(bool cancelled) {
    setWindowTitle(library_list_title(filename_, cancelled));
}

void w_s_library_blocks::activate() {
    inv_mnu_ifc.ue_activate();
    // When no widget of the application has the focus, activation does not claim it for the list.
    if (QApplication::focusWidget() != nullptr)
        dw_lib->setFocus();
}

void w_s_library_blocks::ue_control_getfocus() {
    inv_mnu_ifc.ue_control_getfocus();
}

void w_s_library_blocks::ue_control_editaction() {
    inv_mnu_ifc.ue_control_edit();
}

void w_s_library_blocks::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves the sheet working, and closed_ keeps a repeated close event from
    // running the shutdown twice.
    if (!event->isAccepted() || closed_)
        return;
    closed_ = true;
    // The list comes before the reset, since the load was given a bare pointer to the library
    // object destroyed there.
    close_library_list(*dw_lib);
    inv_library.reset();
    unv_win_srv().of_savesize(this);
    if (auto* frame = qobject_cast<w_lib_frame*>(window()))
        post_event(frame, "ue_sheet_closed");
}

w_s_library_xref::w_s_library_xref(QWidget* parent)
    : w_s_library_blocks(new udw_pbl_xref, QStringLiteral("Cross-reference"), parent) {}

w_s_library_xref* w_s_library_xref::open_sheet(w_lib_frame& frame, const QString& as_filename) {
    auto* sheet = new w_s_library_xref;
    return open_in(frame, sheet, as_filename) ? sheet : nullptr;
}

w_s_library_xnod::w_s_library_xnod(QWidget* parent)
    : w_s_library_blocks(new udw_pbl_xnod, QStringLiteral("Nodes"), parent) {}

w_s_library_xnod* w_s_library_xnod::open_sheet(w_lib_frame& frame, const QString& as_filename) {
    auto* sheet = new w_s_library_xnod;
    return open_in(frame, sheet, as_filename) ? sheet : nullptr;
}

}  // namespace tarnvik
