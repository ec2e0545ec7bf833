#include "m_frame.h"

namespace tarnvik {

// The Window items: the four arrangements of the sheets, the toolbar switch
// and the list of open sheets.
void m_frame::connect_window_items() {}

}  // namespace tarnvik
