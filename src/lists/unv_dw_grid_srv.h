#pragma once

#include <QString>
#include <cstdint>

#include "lists/unv_dw_base_srv.h"

namespace tarnvik {

// Keeps the widths of a list's columns in the program's INI file and puts
// them back: section = class of the list's window, entry = the list's name
// followed by "_grid_layout", value = "name width " for every column object
// (any band, hidden ones too) in the list's object order, or "NULL" for a
// list without columns. A click on an object named "b_" followed by a column
// name opens the column values window for that column.
class unv_dw_grid_srv : public unv_dw_base_srv {
    Q_OBJECT
public:
    unv_dw_grid_srv();
    ~unv_dw_grid_srv() override;

    // Applies the stored widths; nothing when unbound or nothing is stored.
    void of_load_gridlayout();
    // Stores the current widths (or "NULL"); nothing when unbound.
    void of_save_gridlayout();
    // The layout string of the list: 1, or -1 (`as_gridlayout` untouched)
    // when the list has no column object.
    int16_t of_get_gridlayout(QString& as_gridlayout);
    // Applies a layout string. Blanks separate the tokens, however many there
    // are; pairs whose name contains "dummy_no" are skipped; a pair whose
    // width is no whole number of units is dropped; a
    // name that is no column of the list is passed over quietly, so a stale
    // entry costs nothing. 1, or -1 when unbound or the list refused the
    // widths.
    int16_t of_set_gridlayout(QString as_gridlayout);

    int32_t clicked(int xpos, int ypos, int32_t row, const dwobject& dwo) override;

    const QString i_c_s_profile_grid_layout = QStringLiteral("_grid_layout");
};

}  // namespace tarnvik
