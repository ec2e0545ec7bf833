#pragma once

#include <QByteArray>
#include <initializer_list>

#include "base/byte_order.h"

namespace tarnvik::test {

// A 512-byte data block with the given next link and used length, its
// payload filled with one letter.
inline QByteArray data_block(int32_t next, int16_t used, char fill, const char* tag = "DAT*") {
    QByteArray block(512, '\0');
    block.replace(0, 4, tag);
    store_le32(block.data() + 4, static_cast<uint32_t>(next));
    store_le16(block.data() + 8, static_cast<uint16_t>(used));
    for (int i = 10; i < 512; ++i)
        block[i] = fill;
    return block;
}

// A file of blocks behind a 512-byte stand-in for a header: the n-th block
// given lies at 512 × n.
inline QByteArray block_file(std::initializer_list<QByteArray> list) {
    QByteArray file(512, 'H');
    for (const auto& b : list)
        file += b;
    return file;
}

}  // namespace tarnvik::test
