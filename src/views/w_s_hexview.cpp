#include "w_s_hexview.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <algorithm>
#include <limits>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "controls/ucst_ms_rte.h"
#include "core/library_damage.h"
#include "core/unv_rawdata_reader.h"
#include "runtime/busy_cursor.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/tahoma_font.h"
#include "runtime/units.h"
#include "views/dump_panes.h"
#include "views/hexview_valueinfo.h"
#include "views/library_messages.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {

namespace {

// The sheet's size and its controls' places, in window units.
constexpr QSize sheet_size(3465, 2488);
constexpr QRect log_rect(27, 1392, 1015, 980);
constexpr QRect navigator_rect(32, 1280, 992, 120);
constexpr QRect valueinfo_rect(5, 20, 1065, 1228);
constexpr QRect char_rect(2775, 32, 562, 1808);
constexpr QRect hex_rect(1426, 32, 1349, 1808);
constexpr QRect offset_rect(1115, 32, 311, 1808);
constexpr QRect dummy_rect(1097, 12, 2267, 1860);

const QString message_title = QStringLiteral("Dump Object");

}  // namespace

w_s_hexview::w_s_hexview(QWidget* parent) : QWidget(parent), mle_log(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("w_s_hexview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dump of Block"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    mle_log->setObjectName(QStringLiteral("mle_log"));
    mle_log->setGeometry(units_to_pixels(log_rect));
    QFont tahoma = tahoma_font();
    tahoma.setPointSize(8);
    mle_log->setFont(tahoma);
    mle_log->setPlainText(QStringLiteral("none"));
    // The log is shown, not written: no key changes it, and Tab moves on from
    // it as from the panes instead of typing a tab into it.
    mle_log->setReadOnly(true);
    mle_log->setTabChangesFocus(true);
    // The box has no label of its own: a screen reader says what it is by this.
    mle_log->setAccessibleName(QStringLiteral("Log"));

    uo_displayposition = new ucst_long_scroller(this);
    uo_displayposition->setObjectName(QStringLiteral("uo_displayposition"));
    uo_displayposition->setGeometry(units_to_pixels(navigator_rect));
    uo_displayposition->set_modified_handler(
        [this](int64_t value) { return wf_show_block(value); });

    dw_1 = new hexview_valueinfo(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setGeometry(units_to_pixels(valueinfo_rect));

    panes = new dump_panes(*this, offset_rect, hex_rect, char_rect, dump_panes::scrolling::paged);
    uo_offset = panes->uo_offset;
    uo_hexdata = panes->uo_hexdata;
    uo_data = panes->uo_data;
    sle_dummy = panes->make_frame(dummy_rect);
    for (ucst_ms_rte* pane : {uo_offset, uo_hexdata, uo_data})
        connect(pane, &ucst_ms_rte::rte_selectionchanged, this,
                [this] { inv_mnu_ifc.ue_control_edit(); });
    connect(panes->vsb_rows, &QScrollBar::valueChanged, this, &w_s_hexview::bar_moved);

    // Qt's focus chain in the same order, for whoever walks it; Tab and
    // Shift+Tab themselves go round tab_ring.
    const std::array<QWidget*, 5> ring = tab_ring();
    for (std::size_t i = 1; i < ring.size(); ++i)
        setTabOrder(ring[i - 1], ring[i]);
    resize(units_to_pixels(sheet_size));
}

w_s_hexview::~w_s_hexview() = default;

std::array<QWidget*, 5> w_s_hexview::tab_ring() const {
    // A pane takes the focus in its edit, the navigator in its field.
    return {uo_offset->il_hwnd, uo_hexdata->il_hwnd, uo_data->il_hwnd,
            uo_displayposition->sle_value, mle_log};
}

bool w_s_hexview::focusNextPrevChild(bool next) {
    // Qt's chain through the sheet's compound controls leads from the log
    // back to the navigator; the ring is kept here, in screen order.
    const std::array<QWidget*, 5> ring = tab_ring();
    const auto at = std::find(ring.begin(), ring.end(), QApplication::focusWidget());
    if (at == ring.end())
        return QWidget::focusNextPrevChild(next);
    const std::size_t from = static_cast<std::size_t>(at - ring.begin());
    const std::size_t to = (from + (next ? 1 : ring.size() - 1)) % ring.size();
    ring[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QSize w_s_hexview::sizeHint() const {
    return units_to_pixels(sheet_size);
}

w_s_hexview* w_s_hexview::open_sheet(w_lib_frame& frame, const dump_object_request& request) {
    auto* sheet = new w_s_hexview;
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    sheet->open(frame);
    sheet->wf_load(request.path, request.name, request.offset, request.size);
    return sheet;
}

void w_s_hexview::open(w_lib_frame& frame) {
    // One empty name: no subscribed frame item is served here.
    inv_mnu_ifc.uf_subscribe_event({QString()});
    connect(frame.mdi_1(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub != nullptr && sub->widget() == this)
            inv_mnu_ifc.ue_activate();
    });
    if (frame.get_active_sheet() == this) {
        inv_mnu_ifc.ue_activate();
        // The sheet opens in the Offsets pane, its first tab stop. Left to
        // the area, the focus would go to the first control of the chain that
        // takes it on a click: a field of the value panel, which Tab never
        // reaches. From then on the sheet's window keeps the focus it had.
        tab_ring().front()->setFocus(Qt::OtherFocusReason);
    }
    post_event(&frame, "ue_sheet_opened");
}

int32_t w_s_hexview::wf_load(const QString& as_filename, const QString& as_objectname,
                             int64_t al_offset, int32_t al_size) {
    is_filename = as_filename;
    is_objectname = as_objectname;
    setWindowTitle(is_objectname + QStringLiteral(" (") + is_filename + QStringLiteral(")"));
    QByteArray payload;
    int16_t rc = 0;
    library_damage damage;
    {
        busy_cursor wait;
        unv_rawdata_reader reader;
        rc = reader.uf_get_entry_data(is_filename, al_offset, al_size, payload);
        damage = reader.damage();
    }
    // A chain that does not hold the entry gives nothing: another entry's
    // bytes under this one's name would mislead.
    show_payload(std::move(payload));

    QString problem;
    if (!damage.sound())
        problem = damage_message(damage, damage_context::object);
    else if (rc != 1 && al_offset < 1)
        problem = no_data_text();
    else if (rc != 1)
        problem = QStringLiteral("The chain of data blocks could not be read to its end.");
    if (!problem.isEmpty())
        message_box(
            message_title,
            is_objectname + QStringLiteral(" (") + is_filename + QStringLiteral(")\r\n") + problem,
            msg_icon::exclamation);
    return 1;
}

void w_s_hexview::show_payload(QByteArray payload) {
    iblb_data = std::move(payload);
    uo_displayposition->uf_set_max_value(last_top());
    uo_displayposition->uf_set_value(0);
    uo_displayposition->uf_set_step(16);
    top_ = 0;
    wf_show_block(0);
}

int64_t w_s_hexview::last_top() const {
    return std::max<int64_t>(0, iblb_data.size() - 16);
}

int32_t w_s_hexview::wf_show_block(int64_t al_offset) {
    // Any byte of the data can head the first row; nothing past it.
    if (al_offset < 0 || (al_offset > 0 && al_offset >= iblb_data.size()))
        return -1;
    top_ = al_offset;
    const int64_t length = int64_t{panes->rows_in_view()} * dump_row_bytes;
    const QByteArrayView data(iblb_data);
    panes->show(
        render_hex_rows(data.sliced(top_, std::min<int64_t>(length, data.size() - top_)), top_));
    place_bar();
    return 1;
}

void w_s_hexview::place_bar() {
    // Rows of 16 in the phase of the first row shown; the bar goes as far as
    // the navigator's maximum, or further when a typed offset lies beyond it.
    constexpr int64_t int_max = std::numeric_limits<int>::max();
    const int64_t last_row = std::max(last_top(), top_) / dump_row_bytes;
    const QSignalBlocker quiet(panes->vsb_rows);
    panes->vsb_rows->setRange(0, static_cast<int>(std::min(last_row, int_max)));
    panes->vsb_rows->setSingleStep(1);
    panes->vsb_rows->setPageStep(panes->rows_in_view());
    panes->vsb_rows->setValue(static_cast<int>(std::min(top_ / dump_row_bytes, int_max)));
}

void w_s_hexview::bar_moved(int row) {
    const int64_t phase = top_ % dump_row_bytes;
    const int64_t last_byte = std::max<int64_t>(0, iblb_data.size() - 1);
    const int64_t offset = std::min(phase + int64_t{row} * dump_row_bytes, last_byte);
    if (wf_show_block(offset) == 1)
        uo_displayposition->uf_set_value(top_);
}

}  // namespace tarnvik
