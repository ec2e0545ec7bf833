#pragma once

namespace tarnvik {

// Registers the library view as the sheet the frame opens library files in
// (sheet_kind::library). An opener registered before (a test's, a recording
// build's) is kept unless `replace` is set.
void register_library_view_openers(bool replace = false);

}  // namespace tarnvik
