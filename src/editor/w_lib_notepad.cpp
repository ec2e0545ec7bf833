#include "w_lib_notepad.h"

#include "controls/uo_comctl_statusbar.h"

// The sheet: to be completed.
namespace tarnvik {

w_lib_notepad_editor::w_lib_notepad_editor(w_lib_notepad* sheet)
    : u_scilexer(sheet), sheet_(sheet) {
    setObjectName(QStringLiteral("uo_editor"));
}

int32_t w_lib_notepad_editor::getfocus() {
    return u_scilexer::getfocus();
}
void w_lib_notepad_editor::scn_updateui() {
    u_scilexer::scn_updateui();
}

w_lib_notepad::w_lib_notepad(QWidget* parent)
    : QWidget(parent),
      uo_editor(new w_lib_notepad_editor(this)),
      uo_statusbar(new uo_comctl_statusbar(this)) {
    setObjectName(QStringLiteral("w_lib_notepad"));
}

w_lib_notepad::~w_lib_notepad() = default;

w_lib_notepad* w_lib_notepad::open_sheet(w_lib_frame&) {
    return nullptr;
}
int16_t w_lib_notepad::wf_load(const QString&) {
    return -1;
}
int16_t w_lib_notepad::wf_set_text(const QString&, const QString&) {
    return -1;
}
void w_lib_notepad::ue_displaycursorposition(int32_t, int32_t) {}

}  // namespace tarnvik
