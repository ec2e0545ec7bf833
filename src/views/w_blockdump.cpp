#include "w_blockdump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QTextEdit>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "base/text_codec.h"
#include "controls/ucst_ms_rte.h"
#include "core/unv_block_reader.h"
#include "runtime/units.h"
#include "views/block_dump_owner.h"
#include "views/hex_offset_text.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {

namespace {

// The places of the window's own controls, in window units.
constexpr QRect autocolor_rect(1010, 28, 421, 80);
constexpr QRect style_rect(1458, 20, 635, 92);
constexpr QRect message_rect(27, 2000, 2048, 80);

QFont courier_8() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

}  // namespace

w_blockdump::w_blockdump(QWidget* frame)
    : block_dump_view(frame, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint),
      cbx_autocolor(new QCheckBox(QStringLiteral("AutoColor"), this)),
      ddlb_style(new QComboBox(this)) {
    setObjectName(QStringLiteral("w_blockdump"));
    setAttribute(Qt::WA_DeleteOnClose);

    cbx_autocolor->setObjectName(QStringLiteral("cbx_autocolor"));
    cbx_autocolor->setGeometry(units_to_pixels(autocolor_rect));
    cbx_autocolor->setFont(courier_8());
    cbx_autocolor->setFocusPolicy(Qt::ClickFocus);
    cbx_autocolor->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
    // The block at the navigator's value again, as its field holds it, in the
    // colouring the box now gives: whether a click, a key or an accessible
    // action changed the box.
    connect(cbx_autocolor, &QCheckBox::toggled, this,
            [this] { uo_long_edit->sle_value_modified(); });

    ddlb_style->setObjectName(QStringLiteral("ddlb_style"));
    ddlb_style->setGeometry(units_to_pixels(style_rect));
    ddlb_style->setFont(courier_8());
    ddlb_style->addItems({no_style, QStringLiteral("DAT*"), QStringLiteral("FRE*"),
                          QStringLiteral("HDR*"), QStringLiteral("NOD*"), QStringLiteral("TRL*")});
    ddlb_style->setCurrentText(no_style);
    connect(ddlb_style, &QComboBox::textActivated, this, &w_blockdump::wf_set_style);

    st_message = new QLabel(this);
    st_message->setObjectName(QStringLiteral("st_message"));
    st_message->setGeometry(units_to_pixels(message_rect));
    st_message->hide();

    // The navigator takes the focus in its field, a pane in its edit.
    setTabOrder(uo_long_edit->sle_value, ddlb_style);
    setTabOrder(ddlb_style, uo_offset->il_hwnd);
    setTabOrder(uo_offset->il_hwnd, uo_hexdata->il_hwnd);
    setTabOrder(uo_hexdata->il_hwnd, uo_data->il_hwnd);
    setFixedSize(design_size());

    inv_mnu_ifc.uf_subscribe_event({});
}

w_blockdump::~w_blockdump() = default;

w_blockdump* w_blockdump::open_window(w_lib_frame& frame, const dump_block_request& request) {
    w_blockdump* window = nullptr;
    std::shared_ptr<unv_block_reader> reader;
    if (block_dump_owner* owner = request.requester) {
        if (owner->iw_blockdump.isNull())
            owner->iw_blockdump = new w_blockdump(&frame);
        if (!owner->inv_block_reader)
            owner->inv_block_reader = std::make_shared<unv_block_reader>();
        window = owner->iw_blockdump;
        reader = owner->inv_block_reader;
    } else {
        window = new w_blockdump(&frame);
        reader = std::make_shared<unv_block_reader>();
    }
    reader->uf_set_filename(request.path);
    window->showNormal();
    window->raise();
    window->activateWindow();
    window->wf_set_block_reader(std::move(reader));
    window->wf_open_block(request.offset);
    return window;
}

int32_t w_blockdump::wf_open_block(int64_t al_offset) {
    const int32_t rc = wf_read_block(al_offset);
    if (rc == 1)
        return rc;
    clear_block();
    wf_set_style(no_style);
    QString text = QStringLiteral("Block at %1 cannot be read").arg(offset_text(al_offset));
    if (const QString why = unread_reason(); !why.isEmpty())
        text += QStringLiteral(": ") + why;
    st_message->setText(text);
    st_message->show();
    return rc;
}

QString w_blockdump::offset_text(int64_t al_offset) const {
    return uo_long_edit->cbx_hex->isChecked() ? hex_offset_text(al_offset)
                                              : QString::number(al_offset);
}

QString w_blockdump::unread_reason() const {
    if (!inv_block_reader)
        return {};
    using failure = unv_block_reader::read_failure;
    const QString system = inv_block_reader->last_system_error();
    switch (inv_block_reader->last_failure()) {
        case failure::not_opened:
            return system.isEmpty() ? QStringLiteral("the file cannot be opened") : system;
        case failure::outside_file:
            return QStringLiteral("past the end of the file at %1")
                .arg(offset_text(inv_block_reader->file_length()));
        case failure::short_read:
            return QStringLiteral("the file ended while it was read");
        case failure::system_error:
            return system.isEmpty() ? QStringLiteral("the system could not read the file") : system;
        case failure::none:
            break;
    }
    return {};
}

void w_blockdump::wf_show_block(int64_t al_offset, const QByteArray& ablb_block) {
    st_message->hide();
    block_dump_view::wf_show_block(al_offset, ablb_block);

    const QString tag = decode_whole_text(block().left(4), encoding::ansi);
    QString style = no_style;
    if (cbx_autocolor->isChecked() && ddlb_style->findText(tag) > 0)
        style = tag;
    ddlb_style->setCurrentText(style);
    wf_set_style(ddlb_style->currentText());
}

void w_blockdump::fit_to_panes() {
    setFixedSize(design_size());
}

void w_blockdump::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        inv_mnu_ifc.ue_activate();
}

}  // namespace tarnvik
