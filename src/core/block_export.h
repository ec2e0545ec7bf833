#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/library_damage.h"

namespace tarnvik {

// What a block list saves from the block at a file offset, chosen by the tag
// the file holds there (never by what a list shows): from a data block
// ("DAT*") the payload of the chain that starts there, as an entry's data is
// stored; from a node block ("NOD*") the whole 3,072-byte node; from any
// other block the raw 512 bytes.
struct block_export {
    enum class kind { chain, node, block };
    int16_t result = -1;  // 1 when `bytes` hold the whole export, else -1
    kind what = kind::block;
    QByteArray bytes;
    // Why the chain could not be read whole (the chain reader's report); none
    // when the block itself could not be read. A chain whose read met any
    // damage is not exported.
    library_damage damage;
};

// Reads the export of the block at `al_offset` of `as_filename`.
block_export read_block_export(const QString& as_filename, int64_t al_offset);

}  // namespace tarnvik
