#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "menus/unv_mnu_ifc.h"

class QLabel;
class QLineEdit;

namespace tarnvik {

class dump_panes;
class ucst_long_scroller;
class ucst_ms_rte;
class unv_block_reader;

// What the block dump window and the block dump sheet share: 512 bytes of a
// file from a byte offset, as offsets, hexadecimal groups and characters in
// three panes framed by one white field, the offset navigator above them, the
// reading through a block reader and the colouring of a block's header fields
// by its tag.
//
// The last block of a file may be shorter than 512 bytes: it is shown as far
// as it goes. A step past the end of the file is refused and leaves the
// screen as it was (the navigator beeps). When the file no longer holds the
// block on screen (it was deleted or renamed away, cannot be read any more or
// was cut short before it), a refused step empties the panes and the view
// says that the block asked for cannot be read and why, so that no old bytes
// stand on screen as if they were the file's; the navigator then shows the
// offset of that block, as the message does.
class block_dump_view : public QWidget {
    Q_OBJECT
public:
    ~block_dump_view() override;

    // The reader to read through: the title names its file and the
    // navigator's maximum becomes the file's length, so that Ctrl with the
    // right arrow reaches the last block. Nothing is read.
    void wf_set_block_reader(std::shared_ptr<unv_block_reader> anv_block_reader);
    // Reads and shows the block at `al_offset` (not aligned) as the file holds
    // it now, and moves the navigator's maximum to the file's length now: 1,
    // or -1 when there is no reader or nothing at that offset, with the panes
    // unchanged while the file still holds the block shown (else emptied and
    // the reason said, as above).
    int32_t wf_read_block(int64_t al_offset);
    // Renders `ablb_block` (at most 512 bytes) labelled from `al_offset`.
    virtual void wf_show_block(int64_t al_offset, const QByteArray& ablb_block);
    // Colours the panes as they stand for the style that a tag names: the tag
    // and the word after it for every name but "(None)", and the fields of
    // data, header and node blocks for their own names. The name decides, not
    // the block, but for the form of a header: one whose byte 5 is 0 has the
    // two-byte character layout.
    void wf_set_style(const QString& as_style);

    // The colours of the fields (red + 256 green + 65536 blue).
    static constexpr int32_t col_blocktype = 8454080;     // light green: the tag
    static constexpr int32_t col_nextblock = 16760960;    // light blue: links, the header's title
    static constexpr int32_t col_blocklength = 12632319;  // light red: used length, entry count
    static constexpr int32_t col_pblver = 8454143;        // light yellow: version, parent link

    // The style that colours nothing.
    static const QString no_style;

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
    // The panes, their frame and the navigator at their places in `flags`'
    // kind of widget, titled "Dump of Block", on the button face.
    block_dump_view(QWidget* parent, Qt::WindowFlags flags);

    // The size the view is made with: the design size and the panes' bar.
    QSize design_size() const;
    // The block shown, for the colouring of a header's form and the clamping
    // of a short block's fields.
    const QByteArray& block() const { return block_; }
    // Empties the panes and forgets the block shown.
    void clear_block();
    // Empties the panes, colours nothing, puts `al_offset` in the navigator
    // and says that the block there cannot be read, with the reader's reason
    // for its last read (past the end of the file, the system's words).
    void show_unreadable(int64_t al_offset);
    // An offset as the navigator shows it, in hexadecimal or in decimal.
    QString offset_text(int64_t al_offset) const;
    // The panes changed their width for the offsets of the file: a sheet in
    // its normal state grows to show them whole.
    virtual void fit_to_panes();

private:
    // Sizes the offset pane for the labels of a file of `file_length` bytes.
    void fit_offset_labels(int64_t file_length);
    // After a read that gave nothing: whether the file still holds the whole
    // block on screen, so that the screen may stay as it is.
    bool file_holds_block_shown() const;
    // Why the reader's last read gave nothing, as the message goes on after
    // the offset; empty when there is no reader or nothing to say.
    QString unread_reason() const;

    QByteArray block_;
    int64_t block_at_ = 0;  // the offset of the block shown
};

}  // namespace tarnvik
