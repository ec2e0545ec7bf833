#include "w_blockdump.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTextEdit>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "base/text_codec.h"
#include "controls/ucst_ms_rte.h"
#include "core/unv_block_reader.h"
#include "runtime/accessible_name.h"
#include "runtime/units.h"
#include "views/block_dump_owner.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {

namespace {

// The places of the window's own controls, in window units.
constexpr QRect autocolor_rect(1010, 28, 421, 80);
constexpr QRect style_rect(1458, 20, 635, 92);

QFont courier_8() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

// Qt tells a top-level widget of no kind it knows as a client area, which a
// screen reader on Linux reads as a "filler": this window is told as one.
QAccessibleInterface* window_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(w_blockdump::staticMetaObject.className()) ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

w_blockdump::w_blockdump(QWidget* frame)
    : block_dump_view(frame, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint),
      cbx_autocolor(new QCheckBox(QStringLiteral("AutoColor"), this)),
      ddlb_style(new QComboBox(this)) {
    static const bool told_as_window = [] {
        QAccessible::installFactory(&window_factory);
        return true;
    }();
    Q_UNUSED(told_as_window);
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
    // The box has no label beside it: a screen reader tells it by what it
    // chooses, not by its value alone.
    set_accessible_name(*ddlb_style, QStringLiteral("Block type"));
    connect(ddlb_style, &QComboBox::textActivated, this, &w_blockdump::wf_set_style);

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
    if (rc != 1)
        show_unreadable(al_offset);
    return rc;
}

void w_blockdump::wf_show_block(int64_t al_offset, const QByteArray& ablb_block) {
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

void w_blockdump::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window, as it closes a dialog: where no window manager
    // gives it a key to close, the keyboard would stay in it. A control that
    // has a use for the key (an open list) takes it first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    block_dump_view::keyPressEvent(event);
}

void w_blockdump::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        inv_mnu_ifc.ue_activate();
}

}  // namespace tarnvik
