// The texts the list shows for its objects, shared by the screen and the
// printed page so that both show the same.
#include "dw_store.h"

namespace tarnvik {

QString dw_store::shown_text(int32_t row, const QString& object) {
    const dw_object* obj = def_.object(object);
    return obj ? shown_text(row, *obj, object) : QString();
}

QString dw_store::shown_text(int32_t row, const dw_object& obj, const QString& object) {
    if (obj.kind != u"column" || !obj.properties.find(u"dddw.name"))
        return display_text(object, row);
    const int column = def_.column_of_object(obj);
    dw_store* child = nullptr;
    if (column < 0 || GetChild(object, child) != 1 || !child)
        return display_text(object, row);
    const QString data = dw_value_text(GetItem(row, column + 1));
    const int data_column = child->column_number(obj.properties.value(u"dddw.datacolumn"));
    const int32_t match = child->dropdown_row(data_column, data);
    return match > 0 ? child->GetItemString(match, obj.properties.value(u"dddw.displaycolumn"))
                     : data;
}

// The index lives in the child rather than in the parent's list of children,
// so that it goes with the child when a new definition of the parent drops
// its children. It holds while the child's rows have not changed since it
// was built: the rows' change number moves with every change, whichever
// store sharing them made it, and rows the child gets by ShareData,
// ShareDataOff or a new definition have a number of their own. So a look-up
// made while the change is being announced is already right.
// The first primary row whose data column holds `data` as text, else 0. The
// index keeps row numbers: the display column is read at each look-up.
int32_t dw_store::dropdown_row(int data_column, const QString& data) {
    // Another data column (the list's dddw.datacolumn modified) needs an
    // index of its own; column numbers change only with a new definition,
    // which resets the rows.
    if (!dropdown_ || dropdown_->data_column != data_column ||
        dropdown_->changes != rows_->changes) {
        dropdown_.emplace();
        dropdown_->data_column = data_column;
        dropdown_->changes = rows_->changes;
        const int32_t rows = RowCount();
        dropdown_->first_row.reserve(rows);
        // Keyed by data text, so that a value matches exactly the rows a
        // comparison of texts would; filtered rows are not among the primary
        // ones. Filled from the last row up, so that of rows holding the same
        // data the first in the list's order is written last and wins.
        for (int32_t r = rows; r >= 1; --r)
            dropdown_->first_row.insert(dw_value_text(GetItem(r, data_column)), r);
    }
    return dropdown_->first_row.value(data, 0);
}

}  // namespace tarnvik
