#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "base/byte_view.h"
#include "core/library_format.h"

namespace tarnvik {

// The walks along a library's chains of data blocks and down its tree of node
// blocks, one of each for every reader. Links are data from outside: a walk
// reads no block twice and no more blocks than the file has room for, so
// neither a loop nor blocks laid over one another (each link a few bytes past
// the block before, every one new) make a walk run long or collect more than
// the file holds.

// The most one chain of a file can hold: as many blocks as the library's part
// of the file has room for side by side, and one more for a start off the
// grid; no more payload than the file has bytes.
struct chain_bounds {
    int64_t blocks = 0;
    int64_t payload = 0;
};
chain_bounds chain_bounds_of(int64_t file_size, int64_t library_start = 0);
// The same for the open file with that number (see base/file_access.h): the
// bounds of an empty file when the number is not open.
chain_bounds chain_bounds_of_file(int16_t file, int64_t library_start = 0);

// How a chain walk ended.
enum class chain_end {
    complete,    // at a link below 1, or where the taker wanted no more
    damaged,     // at a block read before, or at a bound of the file
    unreadable,  // at a block that could not be read
};

// Follows the chain that begins at `first`. read(offset, block) puts the
// block at that file offset into `block` and says whether it could be read;
// a block may come short, and a field it does not hold reads as 0 (for the
// link: the chain ends). take(payload, claimed) receives each block's payload
// in chain order: `claimed` is the used length the block states (taken as
// signed, below 0 as 0), `payload` that many bytes clipped to the 502 of a
// block and to the bytes read; it returns false to end the walk there. The
// walk is damaged before it reads a block it has read or one block more than
// the bounds allow, and at a block whose payload would take the total past
// the bounds' payload (that block's payload is not taken); what was taken
// until then stays taken.
template <typename Read, typename Take>
chain_end walk_chain(int64_t first, const chain_bounds& bounds, Read&& read, Take&& take) {
    namespace format = library_format;
    std::unordered_set<int64_t> seen;
    int64_t blocks = 0;
    int64_t payload = 0;
    QByteArray block;
    for (int64_t at = first; at >= 1;) {
        if (!seen.insert(at).second || ++blocks > bounds.blocks)
            return chain_end::damaged;
        if (!read(at, block))
            return chain_end::unreadable;
        const byte_view view(block);
        const int64_t room =
            std::clamp<int64_t>(view.size() - format::data_payload_at, 0, format::data_payload_max);
        const int64_t claimed = std::max<int64_t>(view.i16(format::data_used_at).value_or(0), 0);
        const int64_t used = std::min(claimed, room);
        payload += used;
        if (payload > bounds.payload)
            return chain_end::damaged;
        const qsizetype from = std::min<qsizetype>(format::data_payload_at, view.size());
        if (!take(QByteArrayView(block.constData() + from, static_cast<qsizetype>(used)), claimed))
            return chain_end::complete;
        at = view.i32(format::data_next_at).value_or(0);
    }
    return chain_end::complete;
}

// The number of node blocks the open file has room for side by side; 0 when
// the number is not open.
int64_t node_room(int16_t file);
// Reads the whole node block at the file offset into `block`: false when the
// file cannot be positioned there or ends before the block does.
bool read_node_block(int16_t file, int64_t at, QByteArray& block);

// Walks the node tree below `root` of the open file in pre-order (a node, its
// left subtree, its right subtree) and calls visit(offset, block) for every
// node block that reads whole and begins with "NOD*", until visit returns
// true. A link below 1, a block already visited in this walk and a block that
// cannot be read whole or is not a node block end their branch; the walk ends
// after as many node blocks as the file has room for side by side. True when
// visit ended the walk.
template <typename Visit>
bool walk_nodes(int16_t file, int64_t root, Visit&& visit) {
    namespace format = library_format;
    const int64_t room = node_room(file);
    int64_t visited = 0;
    std::vector<int64_t> pending{root};
    std::unordered_set<int64_t> seen;
    QByteArray block;
    while (!pending.empty() && visited < room) {
        const int64_t at = pending.back();
        pending.pop_back();
        if (at < 1 || !seen.insert(at).second)
            continue;
        if (!read_node_block(file, at, block))
            continue;
        const byte_view node(block);
        if (!node.has_tag(0, "NOD*"))
            continue;
        ++visited;
        if (visit(at, block))
            return true;
        // The right subtree waits below the left one.
        pending.push_back(node.i32(format::node_right_at).value_or(0));
        pending.push_back(node.i32(format::node_left_at).value_or(0));
    }
    return false;
}

}  // namespace tarnvik
