#pragma once

namespace tarnvik {

// Registers the opener of the object search sheet (sheet_kind::search). An
// opener registered before stays unless `replace`.
void register_search_openers(bool replace = false);

}  // namespace tarnvik
