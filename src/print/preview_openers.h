#pragma once

namespace tarnvik {

// Registers the print preview window as the opener of a list's print preview.
// An opener registered before (a test's, a recording build's) is kept unless
// `replace` is set.
void register_preview_opener(bool replace = false);

}  // namespace tarnvik
