#pragma once

#include <cstdint>
#include <ostream>

#include "core/library_damage.h"

namespace tarnvik {

// The damage records the tests expect, and how a failed comparison shows one.
inline library_damage node_damage(damage_kind kind, int64_t offset) {
    return {kind, offset, damage_walk::node_tree};
}
inline library_damage chain_damage(damage_kind kind, int64_t offset) {
    return {kind, offset, damage_walk::entry_chain};
}

inline void PrintTo(const library_damage& damage, std::ostream* out) {
    *out << "{kind " << static_cast<int>(damage.kind) << ", offset 0x" << std::hex << damage.offset
         << std::dec << ", walk " << static_cast<int>(damage.walk)
         << (damage.later_leaves_entries_out ? ", a later one leaves entries out" : "") << "}";
}

}  // namespace tarnvik
