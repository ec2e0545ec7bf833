#include "list_layout.h"

#include <QString>

#include "lists/udw_base.h"
#include "lists/unv_dw_grid_srv.h"

namespace tarnvik::list_layout {

namespace {

const QString grid_srv = QStringLiteral("unv_dw_grid_srv");
const QString sort_srv = QStringLiteral("unv_dw_sort_srv");
const QString hottrack_srv = QStringLiteral("unv_dw_hottrack_srv");
const QString gridlayout_srv = QStringLiteral("unv_dw_gridlayout_srv");

}  // namespace

void open_list_layout(udw_base& list, const options& how) {
    (void)how;
    if (auto* grid = qobject_cast<unv_dw_grid_srv*>(list.of_createservice(grid_srv))) {
        list.inv_dw_grid_srv = grid;
        grid->of_load_gridlayout();
    }
    list.of_createservice(sort_srv);
    list.of_createservice(hottrack_srv);
    if (unv_dw_base_srv* look = list.of_createservice(gridlayout_srv))
        look->of_initialize();
}

void save_list_layout(udw_base& list) {
    if (auto* grid = qobject_cast<unv_dw_grid_srv*>(list.of_getservice(grid_srv)))
        grid->of_save_gridlayout();
}

void sort_rows(udw_base& list) {
    (void)list;
}

}  // namespace tarnvik::list_layout
