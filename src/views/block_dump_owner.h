#pragma once

#include <QPointer>
#include <memory>

namespace tarnvik {

class unv_block_reader;
class w_blockdump;

// What a list keeps for its block dumps: the one block dump window it opened
// (null again once the user closed it, so the next dump opens a new one) and
// the block reader it shares with that window. The reader is made at the
// list's first dump and lives while the list or its window holds it.
class block_dump_owner {
public:
    QPointer<w_blockdump> iw_blockdump;
    std::shared_ptr<unv_block_reader> inv_block_reader;

protected:
    ~block_dump_owner() = default;
};

}  // namespace tarnvik
