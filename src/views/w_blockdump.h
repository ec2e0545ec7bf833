#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "menus/unv_mnu_ifc.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarnvik {

class dump_panes;
class ucst_long_scroller;
class ucst_ms_rte;
class unv_block_reader;
class w_lib_frame;
struct dump_block_request;

// The block dump window: 512 bytes of a file from a byte offset, as offsets,
// hexadecimal groups and characters, with the header fields of the known
// block kinds coloured, and the offset navigator to move through the file.
//
// A top-level window of its own beside the frame (not a sheet), of a fixed
// size, that ends with the frame. The list that opens it keeps it and the
// block reader they share (block_dump_owner); the window reads through the
// reader and never closes it.
//
// The last block of a file may be shorter than 512 bytes: it is shown as far
// as it goes. A block that cannot be read leaves the screen as it was when
// the navigator asked for it (the navigator beeps); when an opener asked for
// it, the panes are emptied and the window says that it cannot be read, so
// that no earlier file's bytes stand under a new title.
class w_blockdump : public QWidget {
    Q_OBJECT
public:
    // The window, owned by `frame` and closed with it.
    explicit w_blockdump(QWidget* frame);
    ~w_blockdump() override;

    // The block dump `request` asks for. A list that asks (the requester)
    // keeps one window and one reader: its window comes to the front and is
    // reused, its reader is made once and shared. Without a requester a new
    // window with a reader of its own. The reader is pointed at the request's
    // file, the window shows the block at its offset. The window.
    static w_blockdump* open_window(w_lib_frame& frame, const dump_block_request& request);

    // The reader to read through (shared with its opener): the title names
    // its file and the navigator's maximum becomes the file's length. Nothing
    // is read.
    void wf_set_block_reader(std::shared_ptr<unv_block_reader> anv_block_reader);
    // Reads and shows the block at `al_offset` (not aligned): 1, or -1 with
    // the screen unchanged when there is no reader or nothing at that offset.
    int32_t wf_read_block(int64_t al_offset);
    // What an opener asks for: the block at `al_offset`, or empty panes and a
    // message that it cannot be read. The result of wf_read_block.
    int32_t wf_open_block(int64_t al_offset);
    // Renders `ablb_block` (at most 512 bytes) labelled from `al_offset`, then
    // chooses the style: the block's tag when AutoColor is ticked and the tag
    // is one of the list's, "(None)" otherwise.
    void wf_show_block(int64_t al_offset, const QByteArray& ablb_block);
    // Colours the panes as they stand for the style that a list item names:
    // the tag and the word after it for every name but "(None)", and the
    // fields of data, header and node blocks for their own names. The name
    // decides, not the block, but for the form of a header: one whose byte 5
    // is 0 has the two-byte character layout.
    void wf_set_style(const QString& as_style);

    // The colours of the fields (red + 256 green + 65536 blue).
    static constexpr int32_t col_blocktype = 8454080;     // light green: the tag
    static constexpr int32_t col_nextblock = 16760960;    // light blue: links, the header's title
    static constexpr int32_t col_blocklength = 12632319;  // light red: used length, entry count
    static constexpr int32_t col_pblver = 8454143;        // light yellow: version, parent link

    QCheckBox* cbx_autocolor;
    QComboBox* ddlb_style;
    dump_panes* panes;
    ucst_ms_rte* uo_data;
    ucst_ms_rte* uo_hexdata;
    ucst_long_scroller* uo_long_edit;
    ucst_ms_rte* uo_offset;
    QLineEdit* sle_dummy;
    // Says that the block asked for cannot be read; hidden otherwise.
    QLabel* st_message;

    std::shared_ptr<unv_block_reader> inv_block_reader;
    QString is_filename;
    unv_mnu_ifc inv_mnu_ifc;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The block shown, for the colouring of a header's form and the clamping
    // of a short block's fields.
    QByteArray block_;
};

}  // namespace tarnvik
