#pragma once

#include <QString>

namespace tarnvik {

// Ver. Control Info of the library lists: for a PBL file (the name's last
// three characters, in any case, "pbl") a new object information sheet on it,
// in the window state the frame noted last; for any other file the message
// that the information is only available for PBLs. Nothing without a frame.
void open_object_info(const QString& as_library);

}  // namespace tarnvik
