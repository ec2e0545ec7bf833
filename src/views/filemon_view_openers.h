#pragma once

namespace tarnvik {

// Registers the FileMon log sheet for sheet_kind::filemon (".fil" and ".log"
// files). An opener registered before (a test's, a recording build's) is kept
// unless `replace` is set.
void register_filemon_openers(bool replace = false);

}  // namespace tarnvik
