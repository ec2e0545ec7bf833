#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

#include "core/library_format.h"
#include "core/unv_file_block.h"

namespace tarnvik {

// Reads fixed-size blocks of one file at absolute byte offsets. The file is
// opened at the first read (shared, read only) and stays open between reads
// until the reader is pointed at another file or destroyed; a failed open is
// tried again at the next read. The file's length is taken when it is opened
// and bounds every read of that opening. The dump views' read opens the file
// anew each time, so that what they show is what the file holds then.
class unv_block_reader {
public:
    unv_block_reader() = default;
    unv_block_reader(const unv_block_reader&) = delete;
    unv_block_reader& operator=(const unv_block_reader&) = delete;

    // Exactly il_blocksize bytes from the 0-based offset al_offset, or empty:
    // for an offset below 0 or past the length, a short read near the end,
    // and a file that cannot be opened. The chain reader relies on a block
    // coming whole or not at all.
    QByteArray uf_read_block(int64_t al_offset);
    // The same for an int offset, so that a literal such as 0 names an offset
    // rather than a null block.
    QByteArray uf_read_block(int al_offset) { return uf_read_block(int64_t{al_offset}); }
    // For the dump views, which show a file's last partial block too: the
    // il_blocksize bytes at al_offset, or near the end the file's tail from
    // there (fewer bytes, never more than a block); empty for an offset below
    // 0 or at or past the length, and for a file that cannot be opened or read.
    // The file is opened again first, under its name: a file saved since the
    // last read (in place, replaced, grown or cut) is read as it is now, never
    // from bytes an earlier read brought in, and its length is taken anew.
    QByteArray uf_read_block_or_tail(int64_t al_offset);
    // Fills the block's iblb_data with the block that starts at its number ×
    // 512; 1 when bytes came, -1 otherwise (and for a null block or a negative
    // number, which leave iblb_data as it was).
    int16_t uf_read_block(unv_file_block* anv_file_block);
    // Another name closes the open file; the same name (exact) keeps it open.
    void uf_set_filename(const QString& as_filename);
    QString uf_get_filename() const;
    // The number of bytes every later read asks for, taken unchecked.
    void uf_set_blocksize(int32_t al_bocksize);
    // The length taken when the file was opened, opening it first when it is
    // not open; 0 when it cannot be opened. It bounds the walks over the file.
    int64_t file_length();

    // Why the last read gave no bytes; none after a read that gave them.
    enum class read_failure {
        none,
        not_opened,    // the file could not be opened
        outside_file,  // the block does not lie inside the file's length
        short_read,    // the file gave fewer bytes than its length promised
        system_error,  // positioning in the file or reading it failed
    };
    read_failure last_failure() const { return failure_; }
    // The system's words for the open, positioning or read that failed last;
    // empty where it gave none (a name that is no regular file).
    QString last_system_error() const { return system_error_; }

private:
    bool open_file();
    QByteArray read_block_at(int64_t offset, bool tail_allowed = false);

    QFile file_;
    QString is_filename;
    QByteArray iblb_current;
    uint32_t il_blocksize = static_cast<uint32_t>(library_format::block_size);
    int64_t il_filelength = 0;
    read_failure failure_ = read_failure::none;
    QString system_error_;
};

}  // namespace tarnvik
