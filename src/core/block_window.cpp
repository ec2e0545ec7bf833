/*
 * Answers each request in one pass: the window is refilled if it cannot serve the offset, and the
 * same copy step then serves old and new bytes alike.
 */
#include "core/block_window.h"

#include <unistd.h>

#include <algorithm>

#include "core/library_format.h"

namespace tarnvik {

namespace format = library_format;

bool block_window::read(int64_t at, QByteArray& block) {
    const auto inside = [&] {
        if (at < start_ || at >= start_ + held_)
            return false;
        return at + format::block_size <= start_ + held_ || ends_file_;
    };
    if (at < 0) {
        block.clear();
        return false;
    }
    if (!inside()) {
        // A window that gave no block, as before the first read, leaves the size alone; one block
        // turns 65536 into 32768.
        if (served_ > 0)
            size_ = served_ == 1 ? std::max(size_ / 2, smallest_window)
                                 : std::min(size_ * 2, largest_window);
        window_.resize(static_cast<qsizetype>(size_));
        const ssize_t count = ::pread(descriptor_, window_.data(), static_cast<size_t>(size_), at);
        start_ = at;
        // A failed read's -1 becomes 0 bytes held, so the next call reads again.
        held_ = std::max<int64_t>(count, 0);
        ends_file_ = count >= 0 && count < size_;
        served_ = 0;
    }
    const int64_t from = at - start_;
    // With 700 bytes held, a block at 512 gets 188.
    const int64_t count = std::clamp<int64_t>(held_ - from, 0, format::block_size);
    block.resize(static_cast<qsizetype>(count));
    if (count > 0) {
        ++served_;
        std::copy_n(window_.constData() + from, count, block.data());
    }
    return count > 0;
}

}  // namespace tarnvik
