#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "views/block_dump_view.h"

class QCheckBox;
class QComboBox;

namespace tarnvik {

class w_lib_frame;
struct dump_block_request;

// The block dump window: 512 bytes of a file from a byte offset, as offsets,
// hexadecimal groups and characters, with the header fields of the known
// block kinds coloured, and the offset navigator to move through the file.
//
// A top-level window of its own beside the frame (not a sheet), of a fixed
// size, that ends with the frame and closes with Esc, as a dialog does; a
// screen reader is told it is a window. The list that opens it keeps it and the
// block reader they share (block_dump_owner); the window reads through the
// reader and never closes it.
//
// The last block of a file may be shorter than 512 bytes: it is shown as far
// as it goes. A step of the navigator past the end of the file leaves the
// screen as it was (the navigator beeps), as long as the file still holds the
// block shown (see block_dump_view); when an opener asked for a block that
// cannot be read, the panes are emptied and the window says that it cannot be
// read, so that no earlier file's bytes stand under a new title.
class w_blockdump : public block_dump_view {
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

    // What an opener asks for: the block at `al_offset`, or empty panes and a
    // message that it cannot be read and why (past the end of the file, the
    // system's reason). The result of wf_read_block.
    int32_t wf_open_block(int64_t al_offset);
    // Renders `ablb_block` (at most 512 bytes) labelled from `al_offset`, then
    // chooses the style: the block's tag when AutoColor is ticked and the tag
    // is one of the list's, "(None)" otherwise.
    void wf_show_block(int64_t al_offset, const QByteArray& ablb_block) override;

    QCheckBox* cbx_autocolor;
    QComboBox* ddlb_style;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window keeps a fixed size: that of its panes.
    void fit_to_panes() override;
};

}  // namespace tarnvik
