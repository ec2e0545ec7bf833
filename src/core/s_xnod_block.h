#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// One node block of the library's directory tree in the node listing. The
// list puts field n into its column n: keep the fields in this order.
struct s_xnod_block {
    // File offsets are 64 bits wide, so that a node block past 2 GiB and its
    // links show as the offsets they are (see listed_link in core/library_format.h).
    int64_t l_nodeoffset = 0;  // file offset at which the block was read
    QString c_blocktype;       // "NOD*"
    int16_t i_space_left = 0;
    int16_t i_ent_count = 0;
    int16_t i_pos_last_object = 0;   // offset in the block of the name that sorts last
    int32_t i_pos_first_object = 0;  // offset in the block of the name that sorts first
    int64_t l_offset_left = 0;
    int64_t l_offset_parent = 0;
    int64_t l_offset_right = 0;
    QString s_last_object;
    QString s_first_object;
};

}  // namespace tarnvik
