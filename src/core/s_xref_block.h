#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// One 512-byte block of a file in the block cross-reference; block k holds
// the file bytes (k-1)*512 to k*512-1. The list puts field n into its column
// n: keep the fields in this order.
struct s_xref_block {
    int32_t l_blockid = 0;
    QString c_blocktype;  // "HDR*", "FRE*", "NOD*", "DAT*" or "TRL*"; empty otherwise
    int16_t i_seq = 0;    // 1 for a node block, 2, 3, ... for the untagged blocks after it
    // Index of the owner in the owner array, 0 for none. 32 bits wide so that
    // libraries with more than 32,767 entries keep distinct owners.
    int32_t i_object_idx = 0;
    int32_t l_next_block = 0;    // next data block, left child node, next free-map block
    int32_t l_next_block2 = 0;   // right child node, or the library start of a trailer
    int32_t l_parent_block = 0;  // parent of a node block
};

}  // namespace tarnvik
