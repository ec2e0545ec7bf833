#pragma once

#include <cstdint>

#include "lists/unv_dw_base_srv.h"

namespace tarnvik {

// The grid look of a list: alternate rows shaded, the current row and column
// one step darker, the current cell with a sunken border and the current
// column's header text in bold. The look is a set of property expressions
// that the list evaluates for every row it paints, plus the header computed
// field "currentcolumnname" that holds the name of the focused column; the
// service only rewrites that field when the focus moves to another cell.
class unv_dw_gridlayout_srv : public unv_dw_base_srv {
    Q_OBJECT
public:
    unv_dw_gridlayout_srv();
    ~unv_dw_gridlayout_srv() override;

    // Whether of_initialize shades the rows and marks the current cell; false
    // leaves the cells and the detail band as the list's definition has them
    // (only the bold header follows the focus). Read by of_initialize alone.
    bool ib_alternate_rowcolor = true;

    // Sets up the look on the bound list: the computed field, the columns'
    // expressions and the detail band's colour. 1.
    int16_t of_initialize() override;
    // `al_color` (red + 256 * green + 65536 * blue) with `al_factor` added to
    // each channel, each held within 0 to 255.
    int32_t of_changebrightness(int32_t al_color, int32_t al_factor);

    // The focus moved to the cell of column `dwo` in `row`: that column is now
    // the current one. 0.
    int32_t itemfocuschanged(int32_t row, const dwobject& dwo) override;
};

}  // namespace tarnvik
