#pragma once

namespace tarnvik {

class udw_base;

// The one way a sheet gives its list the standard list services and keeps
// the list's layout between openings: the column widths and the sort order,
// stored in the INI section named after the sheet's class under the list's
// name with "_grid_layout" and "_sort_expr".
//
// A sheet calls open_list_layout from its open event, before the list has
// rows, and save_list_layout from its close event. All sheets of one class
// share what is stored.
namespace list_layout {

struct options {
    // The grid look shades alternate rows and marks the current cell; off,
    // only the current column's header turns bold.
    bool alternate_rowcolor = true;
};

// Attaches, in this order, the column-width service ("unv_dw_grid_srv", kept
// in the list's inv_dw_grid_srv) and loads the saved widths; the sort service
// ("unv_dw_sort_srv") and loads the saved order (the rows are not sorted:
// there are none yet); the hot-track service ("unv_dw_hottrack_srv") without
// its border; the grid look ("unv_dw_gridlayout_srv").
void open_list_layout(udw_base& list, const options& how = {});

// Stores the list's column widths and sort order, each only when the list
// holds the service that keeps it. Also for an empty list.
void save_list_layout(udw_base& list);

// Sorts the list's rows by its sort order, when it has a sort service: what a
// list does after it has (re)loaded its rows.
void sort_rows(udw_base& list);

}  // namespace list_layout

}  // namespace tarnvik
