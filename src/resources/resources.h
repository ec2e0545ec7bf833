#pragma once

namespace tarnvik {

// Makes the program's embedded resources (":/...") available. Safe to call
// more than once; every reader of a resource calls it first, because a static
// library's resources are not registered until something refers to them.
void init_resources();

}  // namespace tarnvik
