/*
 * Attaches the standard services to a list by name and moves the stored layout in and out through
 * them. Saving and sorting look up the services that opening created, and skip the step of a
 * service the list does not hold.
 */
#include "list_layout.h"

#include <QString>

#include "lists/udw_base.h"
#include "lists/unv_dw_grid_srv.h"
#include "lists/unv_dw_gridlayout_srv.h"
#include "lists/unv_dw_hottrack_srv.h"
#include "lists/unv_dw_sort_srv.h"

namespace tarnvik::list_layout {

namespace {

template <class Service>
Service* service_of(const udw_base& list, const QString& name) {
    // qobject_cast gives null both for a null pointer and for a service of another class, so
    // callers need only one check.
    return qobject_cast<Service*>(list.of_getservice(name));
}

const QString grid_srv = QStringLiteral("unv_dw_grid_srv");
const QString sort_srv = QStringLiteral("unv_dw_sort_srv");
const QString hottrack_srv = QStringLiteral("unv_dw_hottrack_srv");
const QString gridlayout_srv = QStringLiteral("unv_dw_gridlayout_srv");

}  // namespace

void open_list_layout(udw_base& list, const options& how) {
    // udw_base forwards events to the newest service first, so of these four the grid look hears
    // an event first and the column-width service last.
    if (auto* grid = qobject_cast<unv_dw_grid_srv*>(list.of_createservice(grid_srv))) {
        list.inv_dw_grid_srv = grid;
        grid->of_load_gridlayout();
    }
    if (auto* sort = qobject_cast<unv_dw_sort_srv*>(list.of_createservice(sort_srv)))
        sort->of_load_sortexpr();
    if (auto* hottrack = qobject_cast<unv_dw_hottrack_srv*>(list.of_createservice(hottrack_srv)))
        hottrack->of_set_useborder(false);
    if (auto* look = qobject_cast<unv_dw_gridlayout_srv*>(list.of_createservice(gridlayout_srv))) {
        // The flag must be set before of_initialize, so that the setup can use it.
        look->ib_alternate_rowcolor = how.alternate_rowcolor;
        look->of_initialize();
    }
}

void save_list_layout(udw_base& list) {
    if (auto* grid = service_of<unv_dw_grid_srv>(list, grid_srv))
        grid->of_save_gridlayout();
    if (auto* sort = service_of<unv_dw_sort_srv>(list, sort_srv))
        sort->of_save_sortexpr();
}

void sort_rows(udw_base& list) {
    if (auto* sort = service_of<unv_dw_sort_srv>(list, sort_srv))
        sort->of_sort();
}

}  // namespace tarnvik::list_layout
