/*
 * Opens an object information sheet on a library once two checks pass: a main frame exists, then
 * the name ends as a PBL's does.
 */
#include "object_info_action.h"

#include "app/globals.h"
#include "app/w_lib_frame.h"
#include "runtime/dialogs.h"
#include "views/w_s_library_object_info.h"

namespace tarnvik {

void open_object_info(const QString& as_library) {
    w_lib_frame* frame = gw_frame();
    if (frame == nullptr)
        return;
    // right(3) gives a shorter name whole, so an empty one also gets the message.
    if (as_library.right(3).toLower() != QLatin1String("pbl")) {
        message_box(QStringLiteral("Object Info"),
                    QStringLiteral("Object Info (Registered/Checked in/Checked out)\r\n"
                                   "is only available for PBLs"));
        return;
    }
    // Comes before open_sheet, as the new sheet takes the state noted here.
    frame->wf_get_windowstate();
    w_s_library_object_info::open_sheet(*frame, as_library);
}

}  // namespace tarnvik
