/*
 * Makes the search sheet available through the sheet opener registry, keyed by its kind.
 */
#include "search_view_openers.h"

#include "app/sheet_openers.h"
#include "views/w_lib_search_objects.h"

namespace tarnvik {

void register_search_openers(bool replace) {
    if (replace || !sheet_openers::has(sheet_kind::search))
        sheet_openers::set(sheet_kind::search, [](w_lib_frame& frame, const QString&) {
            // The string argument is ignored; only the frame matters.
            w_lib_search_objects::open_sheet(frame);
        });
}

}  // namespace tarnvik
