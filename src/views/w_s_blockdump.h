#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "views/block_dump_view.h"

namespace tarnvik {

class unv_block_reader;
class w_lib_frame;

// The block dump sheet: a file too large for the editor, shown 512 bytes at a
// time as offsets, hexadecimal groups and characters, the offset navigator
// above the panes to step through the file (to its end with Ctrl and the
// right arrow, past 4 GiB too) or to type an offset.
//
// The sheet reads through a reader of its own on the file it is given; the
// file stays open while the sheet is open. Every block is shown in the panes'
// own colours. The controls keep their places at any size of the sheet. The
// sheet serves no frame command.
class w_s_blockdump : public block_dump_view {
    Q_OBJECT
public:
    explicit w_s_blockdump(QWidget* parent = nullptr);
    ~w_s_blockdump() override;

    // How the frame opens a large file: OpenSheet, the open event, then the
    // file's name, a reader on it and the first block. A file whose first
    // block cannot be read is named with the reason in a message box and the
    // sheet closes again. The sheet, or null.
    static w_s_blockdump* open_sheet(w_lib_frame& frame, const QString& as_filename);

    // The file to show; nothing is read.
    void wf_set_filename(const QString& as_filename);
    // A reader of the sheet's own on the file, in place of any earlier one: the
    // title names the file, the navigator's maximum is its length and the
    // panes hold nothing of an earlier file.
    void wf_create_block_reader();

    // The class size: the controls keep their places whatever the sheet's size.
    QSize sizeHint() const override;

private:
    // The open event: the served events (none), the frame hears of the sheet.
    void open(w_lib_frame& frame);
};

}  // namespace tarnvik
