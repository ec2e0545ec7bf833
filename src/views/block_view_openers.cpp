/*
 * Ties two request types to their sheets: each gets a lambda in sheet_openers that passes the
 * frame and the request's path to open_sheet.
 */
#include "block_view_openers.h"

#include "app/sheet_openers.h"
#include "views/w_s_library_blocks.h"

namespace tarnvik {

void register_block_view_openers(bool replace) {
    // Each request type is checked separately, so an opener kept for one does not stop the other's
    // registration.
    if (replace || !sheet_openers::has_request<xref_view_request>())
        sheet_openers::set_request<xref_view_request>(
            [](w_lib_frame& frame, const xref_view_request& request) {
                w_s_library_xref::open_sheet(frame, request.path);
            });
    if (replace || !sheet_openers::has_request<node_view_request>())
        sheet_openers::set_request<node_view_request>(
            [](w_lib_frame& frame, const node_view_request& request) {
                w_s_library_xnod::open_sheet(frame, request.path);
            });
}

}  // namespace tarnvik
