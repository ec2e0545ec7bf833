#pragma once

#include <cstdint>
#include <vector>

namespace tarnvik {

// How many steps (an owner's walk begun, a block passed) walk_owner_chains
// takes between two asks whether the walk is still wanted.
inline constexpr int64_t owner_chain_steps_per_ask = 4096;

// Gives every block the highest owner whose chain reaches it: owner j's chain
// starts at first_block(j) and goes on at next_block(b); it ends at block 0,
// at a number outside 1..`blocks` and where it comes back to a block it has
// passed. set_owner(b, j) is called once per block reached. The walk tells
// no damage: the walks of the entries' chains from the node tree do.
//
// Walking the owners from the highest index down and ending each walk at a
// block an earlier walk has passed gives every block the owner an ascending
// walk that overwrites would, and reads each block once however the chains
// meet or loop.
//
// A library of millions of blocks takes a while to walk: still_wanted() is
// asked before every owner_chain_steps_per_ask steps after the first (a small
// library is not asked), and false from it, the Cancel (see
// unv_library::walk_progress), ends the walk there. Whether the walk went to
// its end.
template <class FirstBlock, class NextBlock, class SetOwner, class StillWanted>
bool walk_owner_chains(int64_t owners, int64_t blocks, FirstBlock&& first_block,
                       NextBlock&& next_block, SetOwner&& set_owner, StillWanted&& still_wanted) {
    std::vector<bool> passed(static_cast<std::size_t>(blocks) + 1, false);
    int64_t steps = 0;
    const auto wanted = [&] { return ++steps % owner_chain_steps_per_ask != 0 || still_wanted(); };
    for (int64_t j = owners; j >= 1; --j) {
        if (!wanted())
            return false;
        // The chain ends at no block, outside the blocks, and where a walk
        // has passed: its own (a loop) or a higher owner's, which keeps it.
        for (int64_t b = first_block(j); b >= 1 && b <= blocks && !passed[std::size_t(b)];
             b = next_block(b)) {
            if (!wanted())
                return false;
            passed[static_cast<std::size_t>(b)] = true;
            set_owner(b, static_cast<int32_t>(j));
        }
    }
    return true;
}

}  // namespace tarnvik
