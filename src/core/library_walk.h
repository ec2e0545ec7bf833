#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "core/library_damage.h"
#include "core/library_format.h"

namespace tarnvik {

// The walks along a library's chains of data blocks and down its tree of node
// blocks, one of each for every reader. Links are data from outside: a walk
// reads no block twice and no more blocks than the file has room for, so
// neither a loop nor blocks laid over one another (each link a few bytes past
// the block before, every one new) make a walk run long or collect more than
// the file holds.

// Where a walk notes the first damage it meets (see core/library_damage.h):
// the record (none: nothing is noted), the walk it belongs to, and the file
// offset of the block whose link starts the walk (below 0 when the caller
// does not know one: a fault of the first link is then noted at the link).
struct damage_note {
    library_damage* record = nullptr;
    damage_walk walk = damage_walk::none;
    int64_t origin = -1;
    // The walk a fault of the first link is told in when the block at the
    // origin is not one of this walk's own (the library header names the
    // object-info chain): the link is that block's. None: this walk.
    damage_walk origin_walk = damage_walk::none;
    // A file offset on the library's grid of blocks (its start), by which a
    // block that is no block of the walk's own is named (see block_met);
    // below 0 when the caller does not know it: the origin's grid then, or
    // the library start the file's first or last block names.
    int64_t grid = -1;

    void operator()(damage_kind kind, int64_t at) const {
        if (record)
            record->note(kind, at, walk);
    }
    // A fault of the link from `from` (below 0 for the first block of the
    // walk) to `to`, noted at the block that holds it.
    void link(damage_kind kind, int64_t from, int64_t to) const {
        if (!record)
            return;
        const bool origins = from < 0 && origin >= 0 && origin_walk != damage_walk::none;
        record->note(kind, holder(from, to), origins ? origin_walk : walk);
    }
    // The block that holds the link from `from` (below 0 for the first
    // block of the walk) to `to`: the origin, or the link itself without one.
    int64_t holder(int64_t from, int64_t to) const {
        return from >= 0 ? from : origin >= 0 ? origin : to;
    }
    // A block past the end of the file reached from `from`: the fault of the
    // link that leads there, or, for a first block no known block names, of
    // the block itself.
    damage_kind past_end(int64_t from) const {
        return from < 0 && origin < 0 ? damage_kind::block_past_end : damage_kind::link_past_end;
    }
};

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

// What the chain walks of one load have read together, for readers that walk
// many chains of one file (the object list walks one per entry): a block that
// one walk read is not read again by another, and all of them together stay
// within the bounds of one chain, so that a directory whose entries name one
// chain, or chains that run into one, costs no more than the file holds.
class chain_reads {
public:
    // How the blocks taken are kept.
    enum class keeping {
        // By offset: for one chain, which reads few blocks.
        by_offset,
        // For a load of many walks: the blocks on the grid of the first
        // block taken (every block of a library, wherever it starts) in
        // pages of the grid, each made when a block in it is first taken,
        // so that a load of many rows allocates little per row and what it
        // keeps follows the blocks it takes, never the file's length (a
        // sparse file is as long as it likes); blocks off that grid by offset.
        on_grid,
    };
    explicit chain_reads(keeping how = keeping::by_offset) : on_grid_(how == keeping::on_grid) {}

    // A new walk's number.
    int64_t next_walk() { return ++walks_; }
    // Takes the block at `at` for `walk` and returns 0, or returns the walk
    // that took it before (the block is then left to that walk).
    int64_t take(int64_t at, int64_t walk) {
        namespace format = library_format;
        if (on_grid_ && at >= 0) {
            if (!grid_started_) {
                grid_offset_ = at % format::block_size;
                grid_started_ = true;
            }
            const int64_t n = at / format::block_size;
            const int64_t page = n / page_blocks;
            if (at % format::block_size == grid_offset_ && page < max_pages) {
                const auto index = static_cast<std::size_t>(page);
                if (pages_.size() <= index)
                    pages_.resize(index + 1);
                if (!pages_[index])
                    pages_[index] = std::make_unique<grid_page>();
                uint32_t& owner = (*pages_[index])[static_cast<std::size_t>(n % page_blocks)];
                if (owner != 0)
                    return owner;
                owner = static_cast<uint32_t>(walk);
                return 0;
            }
        }
        const auto [taken, fresh] = off_grid_.try_emplace(at, walk);
        return fresh ? 0 : taken->second;
    }
    // The walk that took the block at `at`, 0 for none; takes nothing.
    int64_t taker(int64_t at) const {
        namespace format = library_format;
        if (on_grid_ && grid_started_ && at >= 0 && at % format::block_size == grid_offset_ &&
            at / format::block_size / page_blocks < max_pages) {
            const int64_t n = at / format::block_size;
            const auto index = static_cast<std::size_t>(n / page_blocks);
            if (index >= pages_.size() || !pages_[index])
                return 0;
            return (*pages_[index])[static_cast<std::size_t>(n % page_blocks)];
        }
        const auto taken = off_grid_.find(at);
        return taken == off_grid_.end() ? 0 : taken->second;
    }

    int64_t blocks = 0;   // read by all the walks
    int64_t payload = 0;  // taken by all the walks
    QByteArray block;     // the block read last: one buffer for all the walks
    // The library's grid of blocks, once a walk has looked for it (see
    // damage_note::grid): found once for all the walks.
    std::optional<int64_t> grid;

private:
    // A page of the grid: per block, the walk that took it (0: none). Small,
    // so that rows whose blocks lie far apart keep little each.
    static constexpr int64_t page_blocks = 64;
    using grid_page = std::array<uint32_t, page_blocks>;
    // Links are unsigned 32-bit offsets: no block of a chain lies past 4 GiB,
    // and the pages' table never grows past the pages of those 4 GiB.
    static constexpr int64_t max_pages = library_format::linked_blocks / page_blocks + 1;

    bool on_grid_ = false;
    bool grid_started_ = false;
    int64_t walks_ = 0;
    int64_t grid_offset_ = 0;
    std::vector<std::unique_ptr<grid_page>> pages_;
    std::unordered_map<int64_t, int64_t> off_grid_;
};

// What stands at `at` where a walk looked for a block of its own kind and did
// not find its tag, named by the tags there and before it: the library
// header, a block of the free-block bitmap, a node block, a data block or the
// trailer when its tag stands at `at`; the middle of a data block when `at`
// lies off the grid of blocks (the one `grid` lies on) inside a block that
// begins with "DAT*"; the middle of a node block when "NOD*" begins the
// block that holds `at` or one of the five blocks before it, with no other
// tag between (a node block covers six blocks, only the first tagged); a
// place off the grid inside the header, a bitmap block or the trailer is
// named by that block. Otherwise a block without its tag (bad_tag).
// tag_at(offset) gives the four bytes at a file offset as a tag number (see
// library_format::tag_number), 0 where the file holds none.
template <typename TagAt>
damage_kind block_met(int64_t at, int64_t grid, TagAt&& tag_at) {
    namespace format = library_format;
    const auto named = [](uint32_t tag) {
        if (tag == format::tag_number(format::header_tag))
            return damage_kind::header_met;
        if (tag == format::tag_number(format::free_tag))
            return damage_kind::bitmap_met;
        if (tag == format::tag_number(format::node_tag))
            return damage_kind::node_met;
        if (tag == format::tag_number(format::data_tag))
            return damage_kind::data_met;
        if (tag == format::tag_number(format::trailer_tag))
            return damage_kind::trailer_met;
        return damage_kind::none;
    };
    if (const damage_kind here = named(tag_at(at)); here != damage_kind::none)
        return here;
    const int64_t into =
        ((at - grid) % format::block_size + format::block_size) % format::block_size;
    const int64_t block = at - into;
    if (into != 0 && block >= 0) {
        const damage_kind holder = named(tag_at(block));
        if (holder == damage_kind::data_met)
            return damage_kind::inside_data;
        if (holder == damage_kind::node_met)
            return damage_kind::inside_node;
        if (holder != damage_kind::none)
            return holder;
    }
    for (int64_t back = 1; back < format::node_size / format::block_size; ++back) {
        const int64_t before = block - back * format::block_size;
        if (before < 0)
            break;
        const damage_kind there = named(tag_at(before));
        if (there == damage_kind::node_met)
            return damage_kind::inside_node;
        if (there != damage_kind::none)
            break;
    }
    return damage_kind::bad_tag;
}

// How a chain walk ended.
enum class chain_end {
    complete,    // at a link below 1, or where the taker wanted no more
    damaged,     // at a block read before, or at a bound of the file
    unreadable,  // at a block that could not be read
};

// Follows the chain that begins at `first`; the links after it are read as
// unsigned 32-bit offsets (0 ends the chain). read(offset, block) puts the
// block at that file offset into `block` and says whether it could be read;
// a block may come short, and a field it does not hold reads as 0 (for the
// link: the chain ends). take(payload, length) receives each block's payload
// in chain order: `length` is the used length the block states (taken as
// signed, below 0 as 0), `payload` that many bytes clipped to the 502 of a
// block and to the bytes read; it returns false to end the walk there. The
// walk is damaged before it reads a block it has read or one block more than
// the bounds allow, and at a block whose payload would take the total past
// the bounds' payload (that block's payload is not taken); what was taken
// until then stays taken.
//
// The first damage met goes to `note`: a loop, the bound passed or a block
// that cannot be read at or past the end of the file (bounds.payload: the
// file's size) at the block whose link leads there (a first block past the
// end that no known block names: at itself, as lying past the end); a block
// inside the file that cannot be read, a block without "DAT*" (named by what
// stands there, see block_met)
// or with a used length outside 0 to 502 at that block. Only the first three
// end the walk.
//
// A block read shorter than a block at the end of the file is cut by it: noted
// as a block that cannot be read whole, though what it holds is taken. Where
// the taker wants no more, the link of the block read last is still looked
// at: one that leads past the end of the file, or back to a block this walk
// read, is noted there.
//
// With `entry_size`, the chain is an entry's, whose payload that size states
// (its comment first, then its data); every reader of an entry's data passes
// it, so that a chain that does not hold its entry is found in one place.
// Every block before the chain's last carries a full block of payload, and
// the chain holds the size exactly: a block that links on not full, a block
// whose payload passes the size and a last block short of it are damage
// there, and end the walk as damaged behind that block's payload. Looked at
// in every block the walk reads, whether the taker wants the whole chain or
// only its head.
//
// With `reads`, the walk is one of a load's: a block another walk of the load
// read ends this one as damaged before it is read (noted at that block as
// shared), and the bounds hold for the blocks and payload of all the load's
// walks together. A load that takes every walk's first block before any walk
// runs gives the walk the number it took `first` with (`claimed`): that block
// is then the walk's own; 0 gives the walk a new number.
template <typename Read, typename Take>
chain_end walk_chain(int64_t first, const chain_bounds& bounds, chain_reads& reads, Read&& read,
                     Take&& take, const damage_note& note = {}, int64_t claimed = 0,
                     std::optional<int64_t> entry_size = std::nullopt) {
    namespace format = library_format;
    const int64_t walk = claimed != 0 ? claimed : reads.next_walk();
    int64_t& blocks = reads.blocks;
    int64_t& payload = reads.payload;
    int64_t from = -1;  // the block read last: it holds the link to `at`
    int64_t held = 0;   // the payload of this walk's blocks
    QByteArray& block = reads.block;
    if (first < 0)
        note.link(damage_kind::link_before_start, from, 0);
    for (int64_t at = first; at >= 1;) {
        // Past the end of the file there is nothing to read or to share,
        // whichever walk of the load met it first or how many blocks it read.
        if (at >= bounds.payload) {
            note.link(note.past_end(from), from, at);
            return chain_end::unreadable;
        }
        if (const int64_t taken = reads.take(at, walk);
            taken != 0 && !(claimed != 0 && taken == walk && at == first && from < 0)) {
            if (taken == walk)
                note.link(damage_kind::loop, from, at);
            else
                note(damage_kind::shared_block, at);
            return chain_end::damaged;
        }
        if (++blocks > bounds.blocks) {
            note.link(damage_kind::bound_reached, from, at);
            return chain_end::damaged;
        }
        if (!read(at, block)) {
            if (at >= bounds.payload)
                note.link(note.past_end(from), from, at);
            else
                note(damage_kind::unreadable_block, at);
            return chain_end::unreadable;
        }
        const byte_view view(block);
        if (view.size() < format::block_size && at + format::block_size > bounds.payload)
            note(damage_kind::unreadable_block, at);
        if (!view.has_tag(0, format::data_tag)) {
            // Named by what stands there, read on the grid of the block that
            // names the chain (the library's), else of the file.
            QByteArray other;
            const auto tag_at = [&](int64_t offset) -> uint32_t {
                if (offset == at)
                    return view.u32(0).value_or(0);
                if (offset < 0 || offset >= bounds.payload || !read(offset, other))
                    return 0;
                return byte_view(other).u32(0).value_or(0);
            };
            if (!reads.grid) {
                // A library file begins with its header; one appended to a
                // program ends with the trailer that names its start.
                const int64_t last = bounds.payload - format::block_size;
                if (note.grid >= 0)
                    reads.grid = note.grid;
                else if (note.origin >= 0)
                    reads.grid = note.origin;
                else if (tag_at(0) == format::tag_number(format::header_tag))
                    reads.grid = 0;
                else if (last > 0 && tag_at(last) == format::tag_number(format::trailer_tag))
                    reads.grid = (last == at ? view : byte_view(other))
                                     .u32(format::trailer_start_at)
                                     .value_or(0);
                else
                    reads.grid = 0;
            }
            note(block_met(at, *reads.grid, tag_at), at);
        }
        const int64_t room =
            std::clamp<int64_t>(view.size() - format::data_payload_at, 0, format::data_payload_max);
        const int64_t stated = view.i16(format::data_used_at).value_or(0);
        if (stated < 0 || stated > format::data_payload_max)
            note(damage_kind::bad_length, at);
        const int64_t length = std::max<int64_t>(stated, 0);
        const int64_t used = std::min(length, room);
        // Links are unsigned: a chain may lie anywhere in the first 4 GiB.
        const int64_t next = view.u32(format::data_next_at).value_or(0);
        damage_kind wrong = damage_kind::none;
        if (entry_size) {
            held += used;
            if (next != 0 && stated < format::data_payload_max)
                wrong = damage_kind::not_full;
            else if (held > *entry_size)
                wrong = damage_kind::chain_long;
            else if (next == 0 && held < *entry_size)
                wrong = damage_kind::chain_short;
        }
        payload += used;
        if (payload > bounds.payload) {
            note.link(damage_kind::bound_reached, from, at);
            return chain_end::damaged;
        }
        const bool more = take(view.slice(format::data_payload_at, used).bytes(), length);
        if (wrong != damage_kind::none) {
            note(wrong, at);
            return chain_end::damaged;
        }
        if (!more) {
            if (next != 0 && next >= bounds.payload)
                note(damage_kind::link_past_end, at);
            else if (next != 0 && reads.taker(next) == walk)
                note(damage_kind::loop, at);
            return chain_end::complete;
        }
        from = at;
        at = next;
    }
    return chain_end::complete;
}

// One chain on its own.
template <typename Read, typename Take>
chain_end walk_chain(int64_t first, const chain_bounds& bounds, Read&& read, Take&& take,
                     const damage_note& note = {},
                     std::optional<int64_t> entry_size = std::nullopt) {
    chain_reads reads;
    return walk_chain(first, bounds, reads, std::forward<Read>(read), std::forward<Take>(take),
                      note, 0, entry_size);
}

// The size of the open file; 0 when the number is not open.
int64_t open_file_size(int16_t file);
// Reads the whole node block at the file offset into `block`: false when the
// file cannot be positioned there or ends before the block does.
bool read_node_block(int16_t file, int64_t at, QByteArray& block);

// Walks the node tree below `root` of the open file in pre-order (a node, its
// left subtree, its right subtree) and calls visit(offset, block) for every
// node block that reads whole and begins with "NOD*", until visit returns
// true. One rule for every reader: a link, an unsigned 32-bit offset, is
// followed when it lies inside the file (0 is no link); a block already
// visited in this walk, a link outside the file and a block that cannot be
// read whole or is not a node block end their branch; the walk ends after as
// many node blocks as the file has room for side by side. True when visit
// ended the walk.
//
// The first damage met goes to `note` (the origin: the block that names the
// root): a loop, a link outside the file and the bound reached at the node
// block that holds the link; a block that cannot be read whole or is not a
// node block at that block, named by what stands there (see block_met).
template <typename Visit>
bool walk_nodes(int16_t file, int64_t root, Visit&& visit, const damage_note& note = {}) {
    namespace format = library_format;
    struct link {
        int64_t to;
        int64_t from;  // the node block that holds it; -1 for the root
    };
    const int64_t size = open_file_size(file);
    const int64_t room = size / format::node_size;  // node blocks side by side
    int64_t visited = 0;
    std::vector<link> pending{{root, -1}};
    std::unordered_set<int64_t> seen;
    QByteArray block;
    // The tag at a file offset, read only where the walk meets what is no
    // node block; 0 where the file holds none.
    QByteArray tag;
    const auto tag_in = [&](int64_t offset) -> uint32_t {
        if (offset < 0 || offset >= size || file_seek(file, offset) != offset ||
            file_read(file, tag, format::tag_size) != format::tag_size)
            return 0;
        return byte_view(tag).u32(0).value_or(0);
    };
    // What stands off the node tree is named on the library's grid.
    const int64_t grid = note.origin >= 0 ? note.origin : root;
    while (!pending.empty()) {
        const link next = pending.back();
        if (next.to == 0) {
            pending.pop_back();
            continue;
        }
        if (next.to < 0) {
            note(damage_kind::link_before_start, note.holder(next.from, next.to));
            pending.pop_back();
            continue;
        }
        if (seen.count(next.to) != 0) {
            note(damage_kind::loop, note.holder(next.from, next.to));
            pending.pop_back();
            continue;
        }
        // A block that does not lie whole inside the file is no reason to
        // stop the walk: it is passed over before the bound is looked at.
        if (next.to >= size) {
            note(note.past_end(next.from), note.holder(next.from, next.to));
            seen.insert(next.to);
            pending.pop_back();
            continue;
        }
        if (next.to > size - format::node_size) {
            // The file's end cuts what stands there: a node block, or what
            // is no node block (the trailer, the last data block), named.
            const damage_kind met = block_met(next.to, grid, tag_in);
            note(met == damage_kind::node_met || met == damage_kind::bad_tag
                     ? damage_kind::unreadable_block
                     : met,
                 next.to);
            seen.insert(next.to);
            pending.pop_back();
            continue;
        }
        if (visited >= room) {
            note(damage_kind::bound_reached, note.holder(next.from, next.to));
            break;
        }
        pending.pop_back();
        seen.insert(next.to);
        if (!read_node_block(file, next.to, block)) {
            note(damage_kind::unreadable_block, next.to);
            continue;
        }
        const byte_view node(block);
        if (!node.has_tag(0, format::node_tag)) {
            // Named by what stands there, on the library's grid.
            note(block_met(next.to, grid, tag_in), next.to);
            continue;
        }
        ++visited;
        if (visit(next.to, block))
            return true;
        // The right subtree waits below the left one. Links are unsigned, as
        // a chain's are: a node block may lie anywhere in the first 4 GiB.
        pending.push_back({node.u32(format::node_right_at).value_or(0), next.to});
        pending.push_back({node.u32(format::node_left_at).value_or(0), next.to});
    }
    return false;
}

}  // namespace tarnvik
