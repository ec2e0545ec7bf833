#pragma once

#include <QByteArray>
#include <cstdint>

namespace tarnvik {

// One block of a file: its number (the block starts at il_offset × 512) and
// the bytes read for it.
struct unv_file_block {
    int32_t il_offset = 0;
    QByteArray iblb_data;
};

}  // namespace tarnvik
