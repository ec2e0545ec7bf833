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

// The index lives in the child rather than in the parent's list of children:
// the child hears every change to its rows through its own signals (changes
// made through a store it shares rows with included, since those reach every
// user of the rows; ShareData, ShareDataOff and a new definition reset its
// rows), and the index goes with the child when a new definition of the
// parent drops its children, so nothing can point at a child that is gone.
// Watched from its creation, the child drops the index before anyone else
// who listens to it hears of a change.
void dw_store::watch_as_dropdown() {
    const auto drop = [this] { dropdown_.reset(); };
    connect(this, &dw_store::rows_reset, this, drop);
    connect(this, &dw_store::rows_inserted, this, drop);
    connect(this, &dw_store::rows_removed, this, drop);
    connect(this, &dw_store::item_changed, this, drop);
}

// The first primary row whose data column holds `data` as text, else 0. The
// index keeps row numbers: the display column is read at each look-up.
int32_t dw_store::dropdown_row(int data_column, const QString& data) {
    // Another data column (the list's dddw.datacolumn modified) needs an
    // index of its own; column numbers change only with a new definition,
    // which resets the rows.
    if (!dropdown_ || dropdown_->data_column != data_column) {
        dropdown_.emplace();
        dropdown_->data_column = data_column;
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
