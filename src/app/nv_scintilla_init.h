#pragma once

#include "app/nv_linked_component.h"

namespace tarnvik {

// The editing component's loader: QScintilla is linked into the program.
using nv_scintilla_init = nv_linked_component;

}  // namespace tarnvik
