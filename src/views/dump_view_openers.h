#pragma once

namespace tarnvik {

// Registers the dump views as the openers of their requests: the block dump
// window for dump_block_request and the object hex view for
// dump_object_request. An opener registered before (a test's, a recording
// build's) is kept unless `replace` is set.
void register_dump_view_openers(bool replace = false);

}  // namespace tarnvik
