#pragma once

#include <QFont>

namespace tarnvik {

// The face of the run time's dialogs and menus: Tahoma at 8 points where the
// desktop has it, else the desktop's sans-serif face; bold from a `weight`
// of 700, else normal.
QFont tahoma_font(int weight = 400);

}  // namespace tarnvik
