#pragma once

#include "app/nv_linked_component.h"

namespace tarnvik {

// The rich-text control's loader: the control is built on QTextEdit, which is
// linked into the program.
using nv_ms_rte_init = nv_linked_component;

}  // namespace tarnvik
