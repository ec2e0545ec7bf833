#pragma once

namespace tarnvik {

// Registers the cross-reference sheet for xref_view_request and the node
// sheet for node_view_request, which the library list's "XRef" and "XNOD*"
// send. Openers registered before (a test's, a recording build's) are kept
// unless `replace` is set.
void register_block_view_openers(bool replace = false);

}  // namespace tarnvik
