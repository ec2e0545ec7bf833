/*
 * Registers the lambda that opens a blockdump sheet from a frame and a name; without `replace`, an
 * existing opener stays.
 */
#include "blockdump_openers.h"

#include "app/sheet_openers.h"
#include "views/w_s_blockdump.h"

namespace tarnvik {

void register_blockdump_openers(bool replace) {
    if (replace || !sheet_openers::has(sheet_kind::blockdump))
        sheet_openers::set(sheet_kind::blockdump, [](w_lib_frame& frame, const QString& name) {
            w_s_blockdump::open_sheet(frame, name);
        });
}

}  // namespace tarnvik
