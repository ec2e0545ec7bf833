#pragma once

namespace tarnvik {

// Registers the block dump sheet for sheet_kind::blockdump, where the frame
// sends a file too large for the editor. An opener registered before (a
// test's, a recording build's) is kept unless `replace` is set.
void register_blockdump_openers(bool replace = false);

}  // namespace tarnvik
