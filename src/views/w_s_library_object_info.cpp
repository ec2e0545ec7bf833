#include "w_s_library_object_info.h"

#include <QCloseEvent>
#include <QPointer>
#include <vector>

#include "app/w_lib_frame.h"
#include "core/s_object_info.h"
#include "core/s_scc_info.h"
#include "core/unv_library.h"
#include "core/unv_library_info.h"
#include "core/unv_library_info_w.h"
#include "lists/udw_base.h"
#include "runtime/accessible_name.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "views/library_messages.h"
#include "views/sheet_activation.h"
#include "views/sheet_layout.h"

namespace tarnvik {

namespace {

const QString message_title = QStringLiteral("Object Info");

}  // namespace

w_s_library_object_info::w_s_library_object_info(QWidget* parent)
    : QWidget(parent), dw_1(new udw_base(this)) {
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setFocusPolicy(Qt::StrongFocus);
    fill_sheet_with(*this, *dw_1);
    resize(units_to_pixels(QSize(3264, 1720)));
}

w_s_library_object_info::~w_s_library_object_info() = default;

w_s_library_object_info* w_s_library_object_info::open_sheet(w_lib_frame& frame,
                                                             const QString& as_filename) {
    auto* sheet = new w_s_library_object_info;
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    QPointer<w_s_library_object_info> alive(sheet);
    sheet->open(frame);
    sheet->wf_set_filename(as_filename);
    return alive && !alive->closed_ ? alive.data() : nullptr;
}

void w_s_library_object_info::open(w_lib_frame& frame) {
    frame.wf_set_windowstate(this);
    inv_library = std::make_unique<unv_library>();
    // It serves no menu event: while it is active, the items that another
    // sheet served are off.
    inv_mnu_ifc.uf_subscribe_event({});
    on_sheet_activated(frame, this, [this] { inv_mnu_ifc.ue_activate(); });
    post_event(&frame, "ue_sheet_opened");
}

void w_s_library_object_info::wf_set_filename(const QString& as_filename) {
    setWindowTitle(as_filename);
    name_by_file(*dw_1, QStringLiteral("Object information"), as_filename);
    if (!inv_library)
        return;
    // Without a library in the file its first bytes are no header: reading a
    // chain from them would show whatever they happen to name.
    if (inv_library->uf_set_filename(as_filename) != 1) {
        message_box(message_title, no_library_text(as_filename), msg_icon::stop_sign);
        window_of(this)->close();
        return;
    }
    QByteArray lbl_data;
    const int16_t rc = inv_library->uf_load_blocks_of_object_info(lbl_data);
    // A damaged chain is said, not hidden, and none of its records is listed:
    // past a damaged block they are another chain's bytes or none. The read's
    // record says so whatever its result.
    if (const QString damaged = damaged_library_text(as_filename, inv_library->damage());
        !damaged.isEmpty()) {
        message_box(message_title, damaged, msg_icon::exclamation);
        return;
    }
    // No chain named: nothing to list.
    if (rc != 1)
        return;
    std::unique_ptr<unv_library_info> lnv_library_info =
        inv_library->uf_isunicode() ? std::make_unique<unv_library_info_w>()
                                    : std::make_unique<unv_library_info>();
    if (lnv_library_info->uf_getscctype(lbl_data) == 1) {
        dw_1->Reset();
        dw_1->SetDataObject(QStringLiteral("dw_lib_scc_info"));
        std::vector<s_scc_info> lstr_scc_info;
        lnv_library_info->uf_parse_scc(lbl_data, lstr_scc_info);
        if (!lstr_scc_info.empty())
            dw_1->assign_records(lstr_scc_info);
    } else {
        dw_1->Reset();
        dw_1->SetDataObject(QStringLiteral("dw_lib_object_info"));
        std::vector<s_object_info> lstr_object_info;
        lnv_library_info->uf_parse(lbl_data, lstr_object_info);
        if (!lstr_object_info.empty())
            dw_1->assign_records(lstr_object_info);
    }
}

void w_s_library_object_info::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted() || closed_)
        return;
    closed_ = true;
    inv_library.reset();
    if (w_lib_frame* frame = qobject_cast<w_lib_frame*>(window()))
        post_event(frame, "ue_sheet_closed");
}

}  // namespace tarnvik
