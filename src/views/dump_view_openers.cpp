/*
 * Ties the two dump requests to the windows that answer them, through the sheet_openers table.
 * Each request is checked by itself, so an opener already set for one does not keep the other from
 * being registered.
 */
#include "dump_view_openers.h"

#include "app/sheet_openers.h"
#include "views/w_blockdump.h"
#include "views/w_s_hexview.h"

namespace tarnvik {

void register_dump_view_openers(bool replace) {
    if (replace || !sheet_openers::has_request<dump_block_request>())
        sheet_openers::set_request<dump_block_request>(
            [](w_lib_frame& frame, const dump_block_request& request) {
                w_blockdump::open_window(frame, request);
            });
    if (replace || !sheet_openers::has_request<dump_object_request>())
        sheet_openers::set_request<dump_object_request>(
            [](w_lib_frame& frame, const dump_object_request& request) {
                w_s_hexview::open_sheet(frame, request);
            });
}

}  // namespace tarnvik
