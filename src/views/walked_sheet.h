#pragma once

#include <QString>

namespace tarnvik {

// What the sheets whose list loads the whole library (the object list, the
// cross-reference, the node list) share about that load.

// The title of a sheet on `filename`: the path, followed by "(cancelled: the
// list is incomplete)" when the list's last load was cancelled, since an
// empty list would read as a file without entries.
QString walked_sheet_title(const QString& filename, bool cancelled);

}  // namespace tarnvik
