// The texts the list shows for its objects, shared by the screen and the
// printed page so that both show the same.
#include "dw_store.h"

#include <QSet>

#include <algorithm>

#include "dw_interrupt.h"

namespace tarnvik {

namespace {

std::function<void()> read_whole_hook;

void tell_read_whole() {
    if (read_whole_hook)
        read_whole_hook();
}

}  // namespace

void dw_store::set_read_whole_hook(std::function<void()> hook) {
    read_whole_hook = std::move(hook);
}

QString dw_store::shown_text(int32_t row, const QString& object) {
    const dw_object* obj = def_.object(object);
    return obj ? shown_text(row, *obj, object) : QString();
}

QString dw_store::shown_text(int32_t row, const dw_object& obj, const QString& object) {
    if (obj.kind != u"column")
        return display_text(object, row);
    const dropdown_link& link = dropdown_link_of(obj, object);
    if (!link.child)
        return display_text(object, row);
    const QString data = dw_value_text(GetItem(row, link.column + 1));
    const int32_t match = link.child->dropdown_row(link.data_column, data);
    return match > 0 ? link.child->GetItemString(match, link.display_column) : data;
}

std::optional<QStringList> dw_store::dropdown_texts(const QString& name) {
    const dw_object* obj = def_.object(name);
    if (obj == nullptr || obj->kind != u"column")
        return std::nullopt;
    const dropdown_link& link = dropdown_link_of(*obj, name);
    if (!link.child)
        return std::nullopt;
    // A text that two rows hold is listed twice: set apart, it would cost
    // more than it spares.
    tell_read_whole();
    const int32_t rows = link.child->RowCount();
    QStringList texts;
    texts.reserve(rows);
    for (int32_t row = 1; row <= rows; ++row)
        texts << link.child->GetItemString(row, link.display_column);
    return texts;
}

std::vector<int32_t> dw_store::first_row_of_each_value(const QString& name) const {
    const dw_object* obj = def_.object(name);
    if (obj == nullptr)
        return {};
    tell_read_whole();
    const int column = def_.column_of_object(*obj);
    const int32_t count = RowCount();
    std::vector<int32_t> rows;
    QSet<QString> values;
    dw_value previous;
    // Read of the rows a list's load makes, on its thread: asks for the
    // Cancel as the fill does.
    dw_interrupt_ticker ticker;
    for (int32_t row = 1; row <= count; ++row) {
        ticker.tick();
        if (column >= 0) {
            // Rows of one value mostly come together (a chain's blocks): the
            // value is made text only where it changes.
            dw_value value = GetItem(row, column + 1);
            if (row > 1 && value == previous)
                continue;
            previous = std::move(value);
            if (const QString text = dw_value_text(previous); !values.contains(text))
                values.insert(text);
            else
                continue;
        }
        rows.push_back(row);
    }
    return rows;
}

const dw_store::dropdown_link& dw_store::dropdown_link_of(const dw_object& obj,
                                                          const QString& name) {
    auto it = std::find_if(dropdown_links_.begin(), dropdown_links_.end(),
                           [&obj](const dropdown_link& l) { return l.object == &obj; });
    if (it != dropdown_links_.end() &&
        (!it->child || it->child_definition == it->child->definition_number_))
        return *it;
    dropdown_link link;
    link.object = &obj;
    link.column = def_.column_of_object(obj);
    dw_store* child = nullptr;
    if (link.column >= 0 && obj.properties.find(u"dddw.name") && GetChild(name, child) == 1 &&
        child) {
        link.child = child;
        link.child_definition = child->definition_number_;
        link.data_column = child->column_number(obj.properties.value(u"dddw.datacolumn"));
        link.display_column = child->column_number(obj.properties.value(u"dddw.displaycolumn"));
    }
    if (it != dropdown_links_.end()) {
        *it = link;
        return *it;
    }
    dropdown_links_.push_back(link);
    return dropdown_links_.back();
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
    if (!dropdown_index_holds() || dropdown_->data_column != data_column)
        build_dropdown_index(data_column);
    return dropdown_->first_row.value(data, 0);
}

int32_t dw_store::index_dropdown(const QString& data_column) {
    const int column = column_number(data_column);
    if (column < 1)
        return -1;
    build_dropdown_index(column);
    return 1;
}

void dw_store::build_dropdown_index(int data_column) {
    tell_read_whole();
    // Built aside, so that a Cancel while it is built leaves no half index.
    dropdown_index index;
    index.data_column = data_column;
    index.changes = rows_->changes;
    const int32_t rows = RowCount();
    index.first_row.reserve(rows);
    // Keyed by data text, so that a value matches exactly the rows a
    // comparison of texts would; filtered rows are not among the primary
    // ones. Filled from the last row up, so that of rows holding the same
    // data the first in the list's order is written last and wins. A
    // thread that makes the rows for a list asks for the Cancel meanwhile.
    dw_interrupt_ticker ticker;
    for (int32_t r = rows; r >= 1; --r) {
        ticker.tick();
        index.first_row.insert(dw_value_text(GetItem(r, data_column)), r);
    }
    dropdown_ = std::move(index);
}

}  // namespace tarnvik
