#include "w_lib_notepad.h"

// The sheet's edit actions and context menu: to be completed.
namespace tarnvik {

int32_t w_lib_notepad_editor::rbuttondown(uint32_t flags, int16_t xpos, int16_t ypos) {
    return u_scilexer::rbuttondown(flags, xpos, ypos);
}

void w_lib_notepad::wf_menu(const QString&) {}

}  // namespace tarnvik
