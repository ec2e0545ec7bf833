#include "block_dump_view.h"

#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "controls/ucst_ms_rte.h"
#include "core/library_format.h"
#include "core/unv_block_reader.h"
#include "runtime/busy_cursor.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "views/dump_panes.h"
#include "views/hex_dump_text.h"
#include "views/hex_offset_text.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {

namespace {

// The view's size and its controls' places, in window units.
constexpr QSize view_size(2144, 2112);
constexpr QRect navigator_rect(0, 0, 974, 132);
constexpr QRect offset_rect(27, 152, 311, 1808);
constexpr QRect hex_rect(338, 152, 1175, 1808);
constexpr QRect char_rect(1513, 152, 562, 1808);
constexpr QRect dummy_rect(9, 132, 2085, 1860);
constexpr QRect message_rect(27, 2000, 2048, 80);

constexpr int64_t block_length = library_format::block_size;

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
    {0, library_format::tag_size, block_dump_view::col_blocktype},
    {library_format::tag_size, library_format::tag_size + 4, block_dump_view::col_nextblock},
};
constexpr field data_fields[] = {
    {library_format::data_used_at, library_format::data_payload_at,
     block_dump_view::col_blocklength},
};
constexpr field node_fields[] = {
    {library_format::node_parent_at, library_format::node_right_at, block_dump_view::col_pblver},
    {library_format::node_right_at, library_format::node_space_left_at,
     block_dump_view::col_nextblock},
    {library_format::node_entry_count_at, library_format::node_first_name_at,
     block_dump_view::col_blocklength},
};

// The header's title and version, in the form of the block shown.
std::vector<field> header_fields(const QByteArray& block) {
    const bool unicode = block.size() > library_format::unicode_flag_at &&
                         block.at(static_cast<qsizetype>(library_format::unicode_flag_at)) == '\0';
    const library_format::header_fields& header = library_format::header_of(unicode);
    return {
        {header.title, header.title + header.title_size, block_dump_view::col_nextblock},
        {header.version, header.version + header.version_size, block_dump_view::col_pblver},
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

}  // namespace

const QString block_dump_view::no_style = QStringLiteral("(None)");

block_dump_view::block_dump_view(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setWindowTitle(QStringLiteral("Dump of Block"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    panes =
        new dump_panes(*this, offset_rect, hex_rect, char_rect, dump_panes::scrolling::follow_text);
    uo_offset = panes->uo_offset;
    uo_hexdata = panes->uo_hexdata;
    uo_data = panes->uo_data;
    sle_dummy = panes->make_frame(dummy_rect);

    uo_long_edit = new ucst_long_scroller(this);
    uo_long_edit->setObjectName(QStringLiteral("uo_long_edit"));
    uo_long_edit->setGeometry(units_to_pixels(navigator_rect));
    uo_long_edit->set_modified_handler([this](int64_t value) { return wf_read_block(value); });

    st_message = new QLabel(this);
    st_message->setObjectName(QStringLiteral("st_message"));
    st_message->setGeometry(units_to_pixels(message_rect));
    st_message->hide();
}

block_dump_view::~block_dump_view() = default;

QSize block_dump_view::design_size() const {
    QSize size = units_to_pixels(view_size);
    size.setWidth(size.width() + panes->vsb_rows->width() + panes->widened());
    return size;
}

void block_dump_view::wf_set_block_reader(std::shared_ptr<unv_block_reader> anv_block_reader) {
    inv_block_reader = std::move(anv_block_reader);
    if (!inv_block_reader)
        return;
    is_filename = inv_block_reader->uf_get_filename();
    setWindowTitle(QStringLiteral("Block Dump: ") + is_filename);
    uo_long_edit->uf_set_max_value(inv_block_reader->file_length());
    fit_offset_labels(inv_block_reader->file_length());
}

int32_t block_dump_view::wf_read_block(int64_t al_offset) {
    if (!inv_block_reader)
        return -1;
    const QByteArray block = inv_block_reader->uf_read_block_or_tail(al_offset);
    // The read took the file's length anew: a file that grew or shrank since
    // moves the navigator's end with it.
    uo_long_edit->uf_set_max_value(inv_block_reader->file_length());
    fit_offset_labels(inv_block_reader->file_length());
    if (block.isEmpty()) {
        if (!file_holds_block_shown())
            show_unreadable(al_offset);
        return -1;
    }
    uo_long_edit->uf_set_value(al_offset);
    wf_show_block(al_offset, block);
    return 1;
}

void block_dump_view::wf_show_block(int64_t al_offset, const QByteArray& ablb_block) {
    busy_cursor wait;
    st_message->hide();
    block_ = ablb_block.left(block_length);
    block_at_ = al_offset;
    panes->show(render_hex_rows(block_, al_offset));
}

void block_dump_view::fit_offset_labels(int64_t file_length) {
    // The last row of the file is labelled with the largest offset.
    if (panes->fit_offset_labels(file_length - 1))
        fit_to_panes();
}

void block_dump_view::fit_to_panes() {
    updateGeometry();
    const int wanted = design_size().width();
    QWidget* shown = window_of(this);
    if (shown == this || window_state_of(this) != window_state::normal || width() >= wanted)
        return;
    shown->resize(shown->width() + wanted - width(), shown->height());
}

void block_dump_view::clear_block() {
    block_.clear();
    panes->clear();
}

bool block_dump_view::file_holds_block_shown() const {
    // Only a step past the end of a file that still reaches past the block on
    // screen leaves that block true; a file that went or cannot be read, or
    // was cut before the block's end, no longer holds what the panes show.
    if (block_.isEmpty() || !inv_block_reader ||
        inv_block_reader->last_failure() != unv_block_reader::read_failure::outside_file)
        return false;
    return block_at_ + block_.size() <= inv_block_reader->file_length();
}

void block_dump_view::show_unreadable(int64_t al_offset) {
    clear_block();
    wf_set_style(no_style);
    // The field names the block the message names: the one asked for.
    uo_long_edit->uf_set_value(al_offset);
    QString text = QStringLiteral("Block at %1 cannot be read").arg(offset_text(al_offset));
    if (const QString why = unread_reason(); !why.isEmpty())
        text += QStringLiteral(": ") + why;
    st_message->setText(text);
    st_message->show();
}

QString block_dump_view::offset_text(int64_t al_offset) const {
    return uo_long_edit->cbx_hex->isChecked() ? hex_offset_text(al_offset)
                                              : QString::number(al_offset);
}

QString block_dump_view::unread_reason() const {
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

void block_dump_view::wf_set_style(const QString& as_style) {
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

}  // namespace tarnvik
