#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// The header of one node block, as the object list walk reads it to decide
// where to go next.
struct s_node {
    QString s_hdr;  // the block's first four bytes as single-byte text
    int32_t l_left = 0;
    int32_t l_parent = 0;
    int32_t l_right = 0;
    int16_t i_count = 0;  // never set
};

}  // namespace tarnvik
