#pragma once

#include <QByteArray>
#include <cstdint>

namespace tarnvik {

// Reads 512-byte blocks of an open file through a window of the file's
// consecutive bytes, read with one system call: a walk along chains whose
// blocks mostly follow one another then costs a call per window, not one per
// block. A block that does not lie whole inside the window is read with a new
// window that starts at it; only a window that came short of what it asked for
// shows where the file ends, so a block cut by that end comes short from it,
// and one that merely runs past the window's end is read again at its own
// offset.
//
// The window's size follows the reads, never what the file states: it halves
// after a window that gave one block, down to a page, and doubles after one
// that gave more, up to 64 KiB; so blocks scattered over the file cost little
// more than a read of each.
//
// The window holds what the file held when it was read: for one walk over a
// file, not for a file that changes meanwhile.
class block_window {
public:
    static constexpr int64_t largest_window = int64_t{64} * 1024;
    static constexpr int64_t smallest_window = 4096;

    // Reads from the descriptor, which stays the caller's.
    explicit block_window(int descriptor) : descriptor_(descriptor) {}

    // Puts the block at the file offset `at` into `block` as one read of a
    // block there would: whole, or cut by the end of the file, or empty at or
    // past the end, below offset 0 and after a failed read. True when bytes came.
    bool read(int64_t at, QByteArray& block);

private:
    int descriptor_;
    QByteArray window_;
    int64_t start_ = 0;              // the file offset of the window's first byte
    int64_t held_ = 0;               // the bytes the window's read gave
    int64_t size_ = largest_window;  // what the next window asks for
    int64_t served_ = 0;             // the blocks the window gave
    bool ends_file_ = false;         // that read gave less than it asked for
};

}  // namespace tarnvik
