#pragma once

// The control's view of its definition: the objects it paints, by band.
// Private to the control's own source files.

#include "dw_control.h"
#include "dw_definition.h"

#include <QString>
#include <vector>

namespace tarnvik {

// One object of the definition as the control paints it. The pointer into
// the definition is valid for one paint or one hit test.
struct dw_control::item {
    const dw_object* obj = nullptr;
    QString name;
    QString kind;
    int column = -1;  // 0-based table column of a column object
};

struct dw_control::layout {
    std::vector<item> header, detail, foreground, background;
    bool grid = false;
};

}  // namespace tarnvik
