#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/library_walk.h"

namespace tarnvik {

// How many entries claim_first_blocks claims between two asks whether the
// load is still wanted.
inline constexpr std::size_t claims_per_ask = 4096;

// A load that walks many entries' chains (the object list's, the
// cross-reference's) makes every entry's first block its own before any
// chain is walked, so that which entry keeps its block does not follow the
// directory's order: a chain that runs into another entry's first block ends
// there, and only entries that name one first block meet, none of them
// keeping it. Entry i is walk i + 1 of `load`. `first_of(i)` is entry i's
// first block (0 for none); a block at or past `payload` is left to the walk,
// which tells it as past the end. `shared(i, j, first)` hears each two
// entries i and j that name the block `first`. Returns, per entry, whether
// its first block was met so: its chain is then not walked.
//
// A million entries take most of a second to claim: still_wanted() is asked
// before the first claim and before every claims_per_ask more, and false
// from it, the Cancel (see unv_library::walk_progress), ends the claims
// there: nothing is returned then.
template <class FirstOf, class Shared, class StillWanted>
std::optional<std::vector<bool>> claim_first_blocks(chain_reads& load, std::size_t count,
                                                    int64_t payload, FirstOf&& first_of,
                                                    Shared&& shared, StillWanted&& still_wanted) {
    std::vector<bool> met_at_first(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % claims_per_ask == 0 && !still_wanted())
            return std::nullopt;
        const int64_t first = first_of(i);
        if (first == 0 || first >= payload)
            continue;
        const int64_t taken = load.take(first, static_cast<int64_t>(i) + 1);
        if (taken == 0)
            continue;
        const auto other = static_cast<std::size_t>(taken - 1);
        met_at_first[i] = true;
        met_at_first[other] = true;
        shared(i, other, first);
    }
    return met_at_first;
}

}  // namespace tarnvik
