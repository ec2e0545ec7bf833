#pragma once

#include <QString>

class QWidget;

namespace tarnvik {

class udw_library_list;
class unv_library;

// What the sheets whose list loads the whole library (the object list, the
// cross-reference, the node list) share about that load.

// The title of a sheet on `filename`: the path, followed by "(cancelled: the
// list is incomplete)" when the list's last load was cancelled, since an
// empty list would read as a file without entries.
QString library_list_title(const QString& filename, bool cancelled);

// Sets the sheet's file: `sheet` is titled with `filename`, `list` is named
// for a screen reader by what it shows (`shown`) and the file, and, with a
// library object, the library takes the file and the list, bound to it,
// starts its load (which finds out whether a library is there and says so).
void load_library_list(QWidget& sheet, udw_library_list& list, const QString& shown,
                       unv_library* library, const QString& filename);

// A closing sheet's part of its list: a load under way goes with the sheet
// (its rows are never taken), the list's layout is kept, the list lets go
// of its rows off the window's thread, and of the library.
void close_library_list(udw_library_list& list);

}  // namespace tarnvik
