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
    const QString data_column = obj.properties.value(u"dddw.datacolumn");
    const QString display_column = obj.properties.value(u"dddw.displaycolumn");
    for (int32_t r = 1; r <= child->RowCount(); ++r)
        if (dw_value_text(child->GetItem(r, data_column)) == data)
            return child->GetItemString(r, display_column);
    return data;
}

}  // namespace tarnvik
