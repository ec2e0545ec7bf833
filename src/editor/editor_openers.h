#pragma once

namespace tarnvik {

// Registers the editor sheet as the sheet that text files open in
// (sheet_kind::editor), and as the view for File/New and for View Source. An
// opener registered before (a test's, a recording build's) is kept unless
// `replace` is set.
void register_editor_openers(bool replace = false);

}  // namespace tarnvik
