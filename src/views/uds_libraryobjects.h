#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/s_libentry.h"
#include "runtime/datawindow/dw_store.h"

namespace tarnvik {

class dw_control;
class unv_library;

// The object search's scratch list: the entries of one library at a time on
// "dw_lib_dump_objects", narrowed by a filter on the entry name, whose rows
// that pass are appended to the result list fifteen columns at a time (all
// but `filename`).
//
// Threads: the store touches no widget. Construction, of_set_entries,
// of_librarydirectory, of_filter_objectname and the static helpers may run
// on a worker thread, provided one thread at a time uses one store (create
// the store on the thread that fills it, or move it there). of_rowcopy
// writes into its target and runs on the target's thread: the user
// interface thread for a list control.
class uds_libraryobjects : public dw_store {
    Q_OBJECT
public:
    explicit uds_libraryobjects(QObject* parent = nullptr);
    ~uds_libraryobjects() override;

    // Appends the rows of the primary buffer (those that passed the last
    // filter) at the end of `adw_target`'s primary buffer and fills their
    // columns `pbversion` to `libversion` by name, one copy of the stored cells
    // per column; `filename` of the new rows stays null. The target is not
    // sorted or filtered; this store does not change. The number of rows
    // appended (0 when none passed, and 0 with nothing appended when the
    // target cannot take them as one run of rows, a target without columns
    // for one).
    int64_t of_rowcopy(dw_store& adw_target);
    int64_t of_rowcopy(dw_control& adw_target);

    // Replaces every row with `entries` (the filter expression is kept but
    // not applied). The row count.
    int32_t of_set_entries(const std::vector<s_libentry>& entries);
    // Reads the directory of the library `anv_library` is set to into the
    // store: 1, or -1 when it cannot be read, and the store is then empty
    // (no rows of an earlier library stand in for this one).
    int16_t of_librarydirectory(unv_library& anv_library);

    // Narrows the rows to the entries whose whole `objectname` matches the
    // pattern `as_pattern` of the expression operator `like`: "%" any run of
    // characters, "_" one character, every other character itself, letter
    // case included. Quotes and tildes in the pattern are matched as
    // characters. An empty pattern shows every row. The result of Filter().
    int32_t of_filter_objectname(const QString& as_pattern);

    // The pattern a typed object name stands for: every "*" made "%".
    static QString of_name_pattern(const QString& as_objectname);
    // The filter expression of of_filter_objectname:
    // "(objectname like '<pattern>')" with "~" written "~~" and "'" as "~'".
    static QString of_name_filter(const QString& as_pattern);
};

}  // namespace tarnvik
