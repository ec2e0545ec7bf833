/*
 * Enters w_s_filemon in the sheet_openers table, so that opening a sheet of kind filemon ends in
 * its open_sheet.
 */
#include "views/filemon_view_openers.h"

#include "app/sheet_openers.h"
#include "views/w_s_filemon.h"

namespace tarnvik {

void register_filemon_openers(bool replace) {
    if (replace || !sheet_openers::has(sheet_kind::filemon))
        sheet_openers::set(sheet_kind::filemon, [](w_lib_frame& frame, const QString& name) {
            w_s_filemon::open_sheet(frame, name);
        });
}

}  // namespace tarnvik
