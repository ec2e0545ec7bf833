#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// One owner in the block cross-reference: a block tag or a library entry.
// The list puts field n into its column n: keep the fields in this order.
struct s_xref_libentry {
    // The owner's own index in the owner array, from 1. 32 bits wide so that
    // libraries with more than 32,767 entries keep distinct owners.
    int32_t i_objectid = 0;
    QString s_objectname;       // a block tag such as "NOD*", or an entry name
    int32_t l_first_block = 0;  // block number of the owner's first block
};

}  // namespace tarnvik
