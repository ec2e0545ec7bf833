/*
 * Ties library files to their view through a callback handed to sheet_openers.
 */
#include "library_view_openers.h"

#include "app/sheet_openers.h"
#include "views/w_s_library_dump.h"

namespace tarnvik {

void register_library_view_openers(bool replace) {
    // A repeated call without `replace` finds an opener and sets nothing.
    if (replace || !sheet_openers::has(sheet_kind::library))
        sheet_openers::set(sheet_kind::library, [](w_lib_frame& frame, const QString& name) {
            w_s_library_dump::open_sheet(frame, name);
        });
}

}  // namespace tarnvik
