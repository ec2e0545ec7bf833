#pragma once

#include <QString>

class QCloseEvent;
class QWidget;

namespace tarnvik {

class udw_walked_list;

// What the sheets whose list reads the whole library off the window's thread
// (the object list, the cross-reference, the node list) share about that
// read.

// The title of a sheet on `filename`: the path, followed by "(cancelled: the
// list is incomplete)" when the list's last reload was cancelled, since an
// empty list would read as a file without entries.
QString walked_sheet_title(const QString& filename, bool cancelled);

// A close of `sheet` asked while `list`'s reload reads the library the sheet
// holds: the read stops first, and the sheet is asked to close again once
// the reload has returned. True when the close was put off so (`event` is
// then ignored); false when no read is under way.
bool close_after_walk(QWidget& sheet, udw_walked_list& list, QCloseEvent& event);

}  // namespace tarnvik
