/*
 * Starts and ends a sheet's library list. The order matters at both ends: the library has its file
 * before the list is bound and reloads, and on closing the load is abandoned first and the library
 * unbound last.
 */
#include "library_list_sheet.h"

#include <QWidget>

#include "core/unv_library.h"
#include "lists/list_layout.h"
#include "runtime/accessible_name.h"
#include "views/udw_library_list.h"

namespace tarnvik {

QString library_list_title(const QString& filename, bool cancelled) {
    return cancelled ? filename + QStringLiteral(" (cancelled: the list is incomplete)") : filename;
}

void load_library_list(QWidget& sheet, udw_library_list& list, const QString& shown,
                       unv_library* library, const QString& filename) {
    sheet.setWindowTitle(filename);
    name_by_file(list, shown, filename);
    // Without a library the sheet still has its title and the list its name.
    if (library == nullptr)
        return;
    library->uf_set_filename(filename);
    list.uf_set_library(library);
    list.ue_reload();
}

void close_library_list(udw_library_list& list) {
    list.abandon_load();
    list_layout::save_list_layout(list);
    list.let_go_of_rows();
    list.uf_set_library(nullptr);
}

}  // namespace tarnvik
