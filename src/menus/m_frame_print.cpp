#include "m_frame.h"

namespace tarnvik {

// File/Print and File/Print Setup.
void m_frame::connect_print_items() {}

}  // namespace tarnvik
