#include "w_blockdump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "base/text_codec.h"
#include "controls/ucst_ms_rte.h"
#include "core/library_format.h"
#include "core/unv_block_reader.h"
#include "runtime/busy_cursor.h"
#include "runtime/units.h"
#include "views/block_dump_owner.h"
#include "views/dump_panes.h"
#include "views/hex_offset_text.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {

namespace {

// The window's size and its controls' places, in window units.
constexpr QSize window_size(2144, 2112);
constexpr QRect navigator_rect(0, 0, 974, 132);
constexpr QRect autocolor_rect(1010, 28, 421, 80);
constexpr QRect style_rect(1458, 20, 635, 92);
constexpr QRect offset_rect(27, 152, 311, 1808);
constexpr QRect hex_rect(338, 152, 1175, 1808);
constexpr QRect char_rect(1513, 152, 562, 1808);
constexpr QRect dummy_rect(9, 132, 2085, 1860);
constexpr QRect message_rect(27, 2000, 2048, 80);

constexpr int64_t block_length = library_format::block_size;

const QString no_style = QStringLiteral("(None)");

// A field of a block: bytes [from, to) in one colour.
struct field {
    int64_t from;
    int64_t to;
    int32_t colour;
};

// Every block: the tag and the word after it (the next block of a data or
// free-list block, a node's left link, the trailer's library start, the
// start of a header's title).
constexpr field shared_fields[] = {
    {0, library_format::tag_size, w_blockdump::col_blocktype},
    {library_format::tag_size, library_format::tag_size + 4, w_blockdump::col_nextblock},
};
constexpr field data_fields[] = {
    {library_format::data_used_at, library_format::data_payload_at, w_blockdump::col_blocklength},
};
constexpr field node_fields[] = {
    {library_format::node_parent_at, library_format::node_right_at, w_blockdump::col_pblver},
    {library_format::node_right_at, library_format::node_space_left_at, w_blockdump::col_nextblock},
    {library_format::node_entry_count_at, library_format::node_first_name_at,
     w_blockdump::col_blocklength},
};

// The header's title and version, in the form of the block shown.
std::vector<field> header_fields(const QByteArray& block) {
    const bool unicode = block.size() > library_format::unicode_flag_at &&
                         block.at(static_cast<qsizetype>(library_format::unicode_flag_at)) == '\0';
    const library_format::header_fields& header = library_format::header_of(unicode);
    return {
        {header.title, header.title + header.title_size, w_blockdump::col_nextblock},
        {header.version, header.version + header.version_size, w_blockdump::col_pblver},
    };
}

// Marks `f` in both panes, as far as a block of `size` bytes has it: one range
// in the character pane, line breaks inside it included; in the hex pane one
// range per group of four bytes, so that the blanks between groups and the
// line breaks keep the pane's background.
void mark(ucst_ms_rte& chars, ucst_ms_rte& hex, const field& f, int64_t size) {
    const int64_t to = std::min(f.to, size);
    if (f.from >= to)
        return;
    chars.selecttext(1, static_cast<int32_t>(char_pane_position(f.from)), 1,
                     static_cast<int32_t>(char_pane_position(to - 1) + 1));
    chars.setbackcolor(f.colour, true);
    for (int64_t at = f.from; at < to;) {
        const int64_t end = std::min(to, (at / 4 + 1) * 4);
        hex.selecttext(1, static_cast<int32_t>(hex_pane_position(at)), 1,
                       static_cast<int32_t>(hex_pane_position(end - 1) + 2));
        hex.setbackcolor(f.colour, true);
        at = end;
    }
}

QFont courier_8() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

}  // namespace

w_blockdump::w_blockdump(QWidget* frame)
    : QWidget(frame, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      cbx_autocolor(new QCheckBox(QStringLiteral("AutoColor"), this)),
      ddlb_style(new QComboBox(this)),
      sle_dummy(new QLineEdit(this)) {
    setObjectName(QStringLiteral("w_blockdump"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dump of Block"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Behind the panes: their white with a sunken border, so that the three
    // read as one field.
    sle_dummy->setObjectName(QStringLiteral("sle_dummy"));
    sle_dummy->setFocusPolicy(Qt::NoFocus);
    sle_dummy->setReadOnly(true);
    panes =
        new dump_panes(*this, offset_rect, hex_rect, char_rect, dump_panes::scrolling::follow_text);
    uo_offset = panes->uo_offset;
    uo_hexdata = panes->uo_hexdata;
    uo_data = panes->uo_data;
    QPalette white = sle_dummy->palette();
    white.setColor(QPalette::Base, Qt::white);
    sle_dummy->setPalette(white);
    const int bar = panes->vsb_rows->width();
    QRect dummy = units_to_pixels(dummy_rect);
    dummy.setWidth(dummy.width() + bar);
    sle_dummy->setGeometry(dummy);
    sle_dummy->lower();

    uo_long_edit = new ucst_long_scroller(this);
    uo_long_edit->setObjectName(QStringLiteral("uo_long_edit"));
    uo_long_edit->setGeometry(units_to_pixels(navigator_rect));
    uo_long_edit->set_modified_handler([this](int64_t value) { return wf_read_block(value); });

    cbx_autocolor->setObjectName(QStringLiteral("cbx_autocolor"));
    cbx_autocolor->setGeometry(units_to_pixels(autocolor_rect));
    cbx_autocolor->setFont(courier_8());
    cbx_autocolor->setFocusPolicy(Qt::ClickFocus);
    cbx_autocolor->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
    // The block at the navigator's value again, as its field holds it, in the
    // colouring the box now gives.
    connect(cbx_autocolor, &QCheckBox::clicked, this,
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

    setTabOrder(uo_long_edit, ddlb_style);
    setTabOrder(ddlb_style, uo_hexdata);
    setTabOrder(uo_hexdata, uo_data);
    QSize size = units_to_pixels(window_size);
    size.setWidth(size.width() + bar);
    setFixedSize(size);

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

void w_blockdump::wf_set_block_reader(std::shared_ptr<unv_block_reader> anv_block_reader) {
    inv_block_reader = std::move(anv_block_reader);
    if (!inv_block_reader)
        return;
    is_filename = inv_block_reader->uf_get_filename();
    setWindowTitle(QStringLiteral("Block Dump: ") + is_filename);
    uo_long_edit->uf_set_max_value(inv_block_reader->file_length());
}

int32_t w_blockdump::wf_read_block(int64_t al_offset) {
    if (!inv_block_reader)
        return -1;
    const QByteArray block = inv_block_reader->uf_read_block_or_tail(al_offset);
    if (block.isEmpty())
        return -1;
    uo_long_edit->uf_set_value(al_offset);
    wf_show_block(al_offset, block);
    return 1;
}

int32_t w_blockdump::wf_open_block(int64_t al_offset) {
    const int32_t rc = wf_read_block(al_offset);
    if (rc == 1)
        return rc;
    block_.clear();
    panes->clear();
    wf_set_style(no_style);
    const QString offset = uo_long_edit->cbx_hex->isChecked() ? hex_offset_text(al_offset)
                                                              : QString::number(al_offset);
    st_message->setText(QStringLiteral("Block at %1 cannot be read").arg(offset));
    st_message->show();
    return rc;
}

void w_blockdump::wf_show_block(int64_t al_offset, const QByteArray& ablb_block) {
    busy_cursor wait;
    block_ = ablb_block.left(block_length);
    st_message->hide();
    panes->show(render_hex_rows(block_, al_offset));

    const QString tag = decode_whole_text(block_.left(4), encoding::ansi);
    QString style = no_style;
    if (cbx_autocolor->isChecked() && ddlb_style->findText(tag) > 0)
        style = tag;
    ddlb_style->setCurrentText(style);
    wf_set_style(ddlb_style->currentText());
}

void w_blockdump::wf_set_style(const QString& as_style) {
    ucst_ms_rte::edit_batch offsets(*uo_offset);
    ucst_ms_rte::edit_batch chars(*uo_data);
    ucst_ms_rte::edit_batch hex(*uo_hexdata);
    for (ucst_ms_rte* pane : {uo_offset, uo_data, uo_hexdata})
        pane->setcolor(pane->textcolor, pane->backcolor, false);
    if (as_style == no_style)
        return;

    const int64_t size = block_.size();
    for (const field& f : shared_fields)
        mark(*uo_data, *uo_hexdata, f, size);
    std::vector<field> own;
    if (as_style == QLatin1String("DAT*"))
        own.assign(std::begin(data_fields), std::end(data_fields));
    else if (as_style == QLatin1String("HDR*"))
        own = header_fields(block_);
    else if (as_style == QLatin1String("NOD*"))
        own.assign(std::begin(node_fields), std::end(node_fields));
    for (const field& f : own)
        mark(*uo_data, *uo_hexdata, f, size);
    // No selection hides the colours.
    uo_data->selecttext(1, 0, 1, 0);
    uo_hexdata->selecttext(1, 0, 1, 0);
}

void w_blockdump::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        inv_mnu_ifc.ue_activate();
}

}  // namespace tarnvik
