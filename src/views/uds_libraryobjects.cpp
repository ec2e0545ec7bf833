#include "uds_libraryobjects.h"

#include <QStringList>
#include <array>

#include "core/unv_library.h"
#include "core/unv_stringf.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_syntax.h"

namespace tarnvik {

namespace {

// The columns that move to the result list, in table order; `filename` is
// left to the caller, which knows the library's path.
constexpr std::array<const char*, 15> copied_columns = {
    "pbversion",   "systemclass", "objecttype", "filetype",   "objectname",
    "comment_len", "comment",     "dt_node",    "dt_modfied", "dt_regenerate",
    "blocks",      "size",        "l_offset",   "hexoffset",  "libversion"};

}  // namespace

uds_libraryobjects::uds_libraryobjects(QObject* parent) : dw_store(parent) {
    SetDataObject(QStringLiteral("dw_lib_dump_objects"));
}

uds_libraryobjects::~uds_libraryobjects() = default;

int64_t uds_libraryobjects::of_rowcopy(dw_store& adw_target) {
    const int32_t n = RowCount();
    if (n <= 0)
        return 0;
    // One append per row, each at the end, so that the new rows follow what
    // the target holds whatever its sort.
    const int32_t before = adw_target.RowCount();
    const int32_t first = adw_target.InsertRow(0);
    int32_t last = first;
    for (int32_t i = 1; i < n && last >= 1; ++i)
        last = adw_target.InsertRow(0);
    // Rows that are not one run of n could not be filled, and the caller
    // would write this library's path into them: none stay, and none count.
    if (first < 1 || last - first != n - 1) {
        if (adw_target.RowCount() > before)
            adw_target.RowsDiscard(before + 1, adw_target.RowCount(), dw_buffer::primary);
        return 0;
    }
    for (const char* column : copied_columns) {
        const QString name = QString::fromLatin1(column);
        if (adw_target.copy_column_values(name, first, *this, name, 1, n) != 1)
            break;
    }
    return n;
}

int64_t uds_libraryobjects::of_rowcopy(dw_control& adw_target) {
    return of_rowcopy(adw_target.store());
}

int32_t uds_libraryobjects::of_set_entries(const std::vector<s_libentry>& entries) {
    return assign_records(entries);
}

int16_t uds_libraryobjects::of_librarydirectory(unv_library& anv_library) {
    std::vector<s_libentry> entries;
    if (anv_library.uf_librarydirectory(entries) != 1) {
        Reset();
        return -1;
    }
    of_set_entries(entries);
    return 1;
}

int32_t uds_libraryobjects::of_filter_objectname(const QString& as_pattern) {
    SetFilter(as_pattern.isEmpty() ? QString() : of_name_filter(as_pattern));
    return Filter();
}

QString uds_libraryobjects::of_name_pattern(const QString& as_objectname) {
    const unv_stringf stringf;
    return stringf.uf_replace_all(as_objectname, QStringLiteral("*"), QStringLiteral("%"))
        .value_or(QString());
}

QString uds_libraryobjects::of_name_filter(const QString& as_pattern) {
    return QStringLiteral("(objectname like ") + dw_syntax::quote_single(as_pattern) +
           QStringLiteral(")");
}

}  // namespace tarnvik
