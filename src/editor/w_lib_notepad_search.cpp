#include "w_lib_notepad.h"

// The sheet's search: to be completed.
namespace tarnvik {

void w_lib_notepad_editor::ue_findnext() {}
void w_lib_notepad::ue_finddlg() {}
void w_lib_notepad::ue_findnextdlg() {}
void w_lib_notepad::ue_replacedlg() {}

}  // namespace tarnvik
