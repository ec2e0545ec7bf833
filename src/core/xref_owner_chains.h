#pragma once

#include <cstdint>
#include <vector>

#include "core/library_damage.h"
#include "core/library_format.h"

namespace tarnvik {

// How many steps (an owner's walk begun, a block passed) walk_owner_chains
// takes between two asks whether it is still wanted.
inline constexpr int64_t owner_chain_steps_per_ask = 4096;

// Gives every block the highest owner whose chain reaches it: owner j's chain
// starts at first_block(j) and goes on at next_block(b); it ends at block 0,
// at a number outside 1..`blocks` and where it comes back to a block it has
// passed. set_owner(b, j) is called once per block reached.
//
// Walking the owners from the highest index down and ending each walk at a
// block an earlier walk has passed gives every block the owner an ascending
// walk that overwrites would, and reads each block once however the chains
// meet or loop. A block keeps the index of the walk that passed it: met again
// by that same walk, the chain loops.
//
// With `damage`, the chains of the owners from index `first_noted` on note a
// loop or a link outside the blocks, as walk entry_chain at the block holding
// the link, and a block that two of them reach at that block. Blocks past
// `blocks` up to `unread_end` are in the file but were not read: a chain that
// goes on there ends without a note.
//
// A library of millions of blocks takes a while to walk: go_on() is asked
// before every owner_chain_steps_per_ask steps after the first (a small
// library is not asked), and false from it ends the walk there. Whether the
// walk went to its end.
template <class FirstBlock, class NextBlock, class SetOwner, class GoOn>
bool walk_owner_chains(int64_t owners, int64_t blocks, FirstBlock&& first_block,
                       NextBlock&& next_block, SetOwner&& set_owner, GoOn&& go_on,
                       library_damage* damage, int64_t first_noted, int64_t unread_end = 0) {
    std::vector<int32_t> passed(static_cast<std::size_t>(blocks) + 1, 0);
    int64_t steps = 0;
    const auto wanted = [&] { return ++steps % owner_chain_steps_per_ask != 0 || go_on(); };
    for (int64_t j = owners; j >= 1; --j) {
        if (!wanted())
            return false;
        const bool noted = damage != nullptr && j >= first_noted;
        int64_t holder = -1;  // the file offset of the block whose link is followed
        int64_t b = first_block(j);
        while (b != 0) {
            if (b < 1 || b > blocks) {
                // A first block outside the file is the entry's own fault,
                // which the object list notes at its node.
                if (noted && holder >= 0 && (b <= blocks || b > unread_end))
                    damage->note(damage_kind::link_past_end, holder, damage_walk::entry_chain);
                break;
            }
            const int32_t by = passed[static_cast<std::size_t>(b)];
            if (by != 0) {
                // Met again by its own walk, the chain loops; met by an
                // entry's walk, two entries' chains name the block, as the
                // object list's load tells it: at that block.
                if (noted && by == j)
                    damage->note(damage_kind::loop, holder, damage_walk::entry_chain);
                else if (noted && by >= first_noted)
                    damage->note(damage_kind::shared_block, (b - 1) * library_format::block_size,
                                 damage_walk::entry_chain);
                break;
            }
            if (!wanted())
                return false;
            passed[static_cast<std::size_t>(b)] = static_cast<int32_t>(j);
            set_owner(b, static_cast<int32_t>(j));
            holder = (b - 1) * library_format::block_size;
            b = next_block(b);
        }
    }
    return true;
}

}  // namespace tarnvik
