/*
 * Presents a dw_control to assistive tools as a table whose children are numbered from 0: column
 * headers, then cells row by row, then the widgets that show over the list. Store signals,
 * connected in dw_accessible_attach, drop what the list's interface keeps and send the matching
 * event. The interface makes cells on demand and keeps their ids; a cell holds its table, row and
 * column and reads text, place and state from the list when asked. The store and the list count
 * rows from 1, this code from 0 with -1 for the header, so calls between them add or subtract one.
 */
#include "dw_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QScrollBar>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace tarnvik {

namespace {

// Marks a list that is a form of widgets (dw_accessible_as_form).
constexpr char form_property[] = "tarnvik_dw_accessible_form";

// A list without the property yields an invalid QVariant, which reads as false, so a list is a
// table unless it was marked.
bool is_form(const QObject* list) {
    return list->property(form_property).toBool();
}

QAccessibleInterface* list_factory(const QString&, QObject* object) {
    // By cast, not by class name: lists derived from the control are lists.
    // A form is left to Qt's own interfaces: the scroll area, its viewport
    // and the widgets on it.
    if (auto* list = qobject_cast<dw_control*>(object); list && !is_form(list))
        return new dw_accessible_list(list);
    // Null lets Qt go on to its other factories and its own widget interfaces.
    return nullptr;
}

// The interfaces made so far, by their list: a change forgets what they
// keep, without making one for a list nobody has asked about.
QHash<const QObject*, dw_accessible_list*>& made() {
    // Holds plain pointers: the interface enters itself in its constructor and leaves in its
    // destructor, so an entry never outlives it.
    static QHash<const QObject*, dw_accessible_list*> all;
    return all;
}

dw_accessible_list* made_for(const dw_control* list) {
    return made().value(list);
}

std::function<void(QAccessibleEvent*)>& listener() {
    static std::function<void(QAccessibleEvent*)> l;
    return l;
}

// Qt passes events on only while an assistive tool is active; building
// them costs a lookup of the interface, so nothing is built without one.
bool heard() {
    return QAccessible::isActive() || listener();
}

// updateAccessibility drops the event when no assistive tool is active, so the listener is called
// directly and hears it either way.
void send(QAccessibleEvent& event) {
    QAccessible::updateAccessibility(&event);
    if (listener())
        listener()(&event);
}

// Rows count from 0 here; the default of -1 leaves the event without a row range, as a reset
// needs.
void send_model_change(dw_control* list, QAccessibleTableModelChangeEvent::ModelChangeType type,
                       int first_row = -1, int last_row = -1) {
    if (!heard() || is_form(list))
        return;
    QAccessibleTableModelChangeEvent event(list, type);
    if (first_row >= 0) {
        event.setFirstRow(first_row);
        event.setLastRow(last_row);
    }
    send(event);
}

// Every row, and maybe every column, is new: the cells made so far go.
void send_reset(dw_control* list) {
    // Forgets directly instead of leaving it to modelChange: send_model_change returns early when
    // nobody listens, and stale cells must go even then.
    if (dw_accessible_list* table = made_for(list))
        table->forget();
    send_model_change(list, QAccessibleTableModelChangeEvent::ModelReset);
}

// Rows came or went: the cells made so far may name other rows.
void send_rows(dw_control* list, QAccessibleTableModelChangeEvent::ModelChangeType type,
               int32_t first, int32_t count) {
    if (dw_accessible_list* table = made_for(list))
        table->forget_cells();
    // Turns the first row and a count into an inclusive range from 0: first 3 and count 2 give
    // rows 2 to 3.
    send_model_change(list, type, first - 1, first + count - 2);
}

}  // namespace

// Call it before anything asks for the list's interface: Qt keeps an interface once made, and the
// factory tests the mark just when it makes one.
void dw_accessible_as_form(dw_control& list) {
    list.setProperty(form_property, true);
}

// Goes to the listener alone, past send(), so Qt's accessibility layer gets nothing from this
// call.
void dw_accessible_form_focus(QWidget& field) {
    if (!listener())
        return;
    QAccessibleEvent event(&field, QAccessible::Focus);
    listener()(&event);
}

// An empty function takes the listener away, since heard() and send() test it before use.
void dw_accessible_set_listener(std::function<void(QAccessibleEvent*)> listener_) {
    listener() = std::move(listener_);
}

// Call it once for a list: the connections are lambdas, which Qt cannot recognise as duplicates,
// so a second call would send every event twice.
void dw_accessible_attach(dw_control& list) {
    // The static's initializer runs once in the process, so the factory is installed once however
    // many lists attach.
    static const bool installed = [] {
        QAccessible::installFactory(&list_factory);
        return true;
    }();
    Q_UNUSED(installed);

    dw_control* l = &list;
    dw_store* store = &list.store();
    // The row the last selection event named.
    auto selected_row = std::make_shared<int32_t>(store->GetRow());
    // Shares selected_row with the current_changed handler below, hence the shared pointer; after
    // a reset the row that is then current counts as already announced.
    const auto reset = [l, store, selected_row] {
        *selected_row = store->GetRow();
        send_reset(l);
    };
    QObject::connect(store, &dw_store::rows_reset, l, reset);
    QObject::connect(store, &dw_store::definition_reset, l, reset);
    // Modify may show, hide, move or retitle columns.
    const auto columns_may_change = [l] {
        // reread_columns has already stored the new columns when it returns true, so just the
        // cells need dropping. A change that leaves the shown columns equal sends nothing.
        if (dw_accessible_list* table = made_for(l); table && table->reread_columns()) {
            table->forget_cells();
            send_model_change(l, QAccessibleTableModelChangeEvent::ModelReset);
        }
    };
    QObject::connect(store, &dw_store::objects_changed, l, columns_may_change);
    QObject::connect(store, &dw_store::properties_changed, l, columns_may_change);
    QObject::connect(store, &dw_store::rows_inserted, l, [l](int32_t first, int32_t count) {
        send_rows(l, QAccessibleTableModelChangeEvent::RowsInserted, first, count);
    });
    QObject::connect(store, &dw_store::rows_removed, l, [l](int32_t first, int32_t count) {
        send_rows(l, QAccessibleTableModelChangeEvent::RowsRemoved, first, count);
    });
    // Cells stay, because they name the same row and read their text afresh at each request.
    QObject::connect(store, &dw_store::item_changed, l, [l](int32_t row, int) {
        send_model_change(l, QAccessibleTableModelChangeEvent::DataChanged, row - 1, row - 1);
    });
    QObject::connect(store, &dw_store::current_changed, l, [l, selected_row](int32_t row, int) {
        // Worked out and stored before the test for listeners, so that one who starts later is not
        // told of a selection for a row that was current all along.
        const bool row_moved = row != *selected_row;
        *selected_row = row;
        if (!heard() || is_form(l))
            return;
        // May create the interface, which is why heard() is tested first.
        auto* table = dynamic_cast<dw_accessible_list*>(QAccessible::queryAccessibleInterface(l));
        const auto [r, c] = table ? table->current_cell() : std::pair(-1, -1);
        if (r < 0)
            return;
        const int child = table->index_of(r, c);
        // A move between columns of the same row changes the focused cell but not the selection,
        // so it sends Focus alone.
        if (row_moved) {
            QAccessibleEvent selection(l, QAccessible::Selection);
            selection.setChild(child);
            send(selection);
        }
        if (l->hasFocus()) {
            QAccessibleEvent focus(l, QAccessible::Focus);
            focus.setChild(child);
            send(focus);
        }
    });
}

// ---- the list ----

dw_accessible_list::dw_accessible_list(dw_control* list)
    : QAccessibleWidget(list, QAccessible::Table), key_(list) {
    made().insert(key_, this);
}

// Uses the key kept from construction, since list() is null once the control has gone. Deleting
// the cells here keeps them from outliving the table they point to.
dw_accessible_list::~dw_accessible_list() {
    made().remove(key_);
    forget_cells();
}

dw_control* dw_accessible_list::list() const {
    return static_cast<dw_control*>(widget());
}

bool dw_accessible_list::isValid() const {
    return QAccessibleWidget::isValid() && list();
}

// The cast matters: the table interface is a second base, and a void pointer made from the object
// itself could point at the wrong part.
void* dw_accessible_list::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Read on first use and kept until forget() or reread_columns(). The list must still exist, so
// callers test isValid() first. The reference shows new contents after a reread.
const std::vector<dw_control::shown_column>& dw_accessible_list::columns() const {
    if (!columns_read_) {
        columns_ = list()->shown_columns();
        columns_read_ = true;
    }
    return columns_;
}

// Returns true when columns already handed out have changed, which makes the cells made so far
// wrong.
bool dw_accessible_list::reread_columns() {
    if (!columns_read_)
        return false;  // nobody has seen them yet
    std::vector<dw_control::shown_column> fresh = list()->shown_columns();
    if (fresh == columns_)
        return false;
    columns_ = std::move(fresh);
    return true;
}

void dw_accessible_list::forget() {
    forget_cells();
    columns_read_ = false;
}

const dw_control::shown_column* dw_accessible_list::column(int column) const {
    const auto& all = columns();
    return column >= 0 && size_t(column) < all.size() ? &all[size_t(column)] : nullptr;
}

int dw_accessible_list::columnCount() const {
    return isValid() ? int(columns().size()) : 0;
}

int dw_accessible_list::rowCount() const {
    return isValid() ? list()->RowCount() : 0;
}

QString dw_accessible_list::columnDescription(int column) const {
    const dw_control::shown_column* c = isValid() ? this->column(column) : nullptr;
    return c ? c->header : QString();
}

// The header counts as one more row: 3 rows of 4 columns give 16. Computed in 64 bits and capped
// so that childCount can add the widgets without overflowing int.
int dw_accessible_list::cell_count(int widgets) const {
    const int64_t columns = columnCount();
    const int64_t count = (int64_t(rowCount()) + 1) * columns;
    return int(std::min<int64_t>(count, std::numeric_limits<int>::max() - widgets));
}

// Keeps the order of children(), which is Qt's stacking order with the topmost last; childAt
// relies on it. The viewport, the corner widget and whatever holds the scroll bars are the
// control's own parts and are left out.
std::vector<QWidget*> dw_accessible_list::shown_over() const {
    std::vector<QWidget*> out;
    if (!isValid())
        return out;
    dw_control* l = list();
    for (QObject* o : l->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow() || !w->isVisibleTo(l) || w == l->viewport() ||
            w == l->cornerWidget() || w->isAncestorOf(l->verticalScrollBar()) ||
            w->isAncestorOf(l->horizontalScrollBar()))
            continue;
        out.push_back(w);
    }
    return out;
}

int dw_accessible_list::childCount() const {
    const int widgets = int(shown_over().size());
    return cell_count(widgets) + widgets;
}

// The inverse of child() for cells: with 4 columns, row 1 and column 2 give (1 + 1) * 4 + 2 = 10,
// and the header of column 2 gives 2. An index beyond int gives -1.
int dw_accessible_list::index_of(int row, int column) const {
    const int64_t index = (int64_t(row) + 1) * columnCount() + column;
    return index <= std::numeric_limits<int>::max() ? int(index) : -1;
}

QAccessibleInterface* dw_accessible_list::child(int index) const {
    if (index < 0)
        return nullptr;
    const std::vector<QWidget*> over = shown_over();
    const int cells = cell_count(int(over.size()));
    if (index >= cells) {
        const size_t widget = size_t(index - cells);
        return widget < over.size() ? QAccessible::queryAccessibleInterface(over[widget]) : nullptr;
    }
    // Columns cannot be 0 here, because cells would then be 0 and the branch above taken, so the
    // division holds. With 4 columns, index 10 becomes 6, which is row 1, column 2.
    const int columns = columnCount();
    if (index < columns)
        return cell(-1, index);
    return cellAt((index - columns) / columns, (index - columns) % columns);
}

int dw_accessible_list::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr)
        return -1;
    // A cell of another table, or one whose row or column has gone, is no child of this list.
    if (const auto* c = dynamic_cast<const dw_accessible_cell*>(child)) {
        if (c->table() != this || !c->isValid())
            return -1;
        return index_of(c->rowIndex(), c->columnIndex());
    }
    const std::vector<QWidget*> over = shown_over();
    const auto found = std::find(over.begin(), over.end(), child->object());
    if (found == over.end())
        return -1;
    return cell_count(int(over.size())) + int(found - over.begin());
}

QAccessibleInterface* dw_accessible_list::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return cell(row, column);
}

// Does no range check, unlike cellAt, because the header row -1 is allowed. The key holds row + 1
// in its upper half, so the header's is 0 and no two cells share a key.
QAccessibleInterface* dw_accessible_list::cell(int row, int column) const {
    const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(column);
    if (const auto found = cells_.constFind(key); found != cells_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* made = new dw_accessible_cell(this, row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// Empties cells_ before deleting, so no lookup meanwhile finds an id about to go. Pointers to
// cells got earlier are dangling afterwards.
void dw_accessible_list::forget_cells() {
    // The cache owns the cells; taking them out of it deletes them.
    const QHash<quint64, QAccessible::Id> cells = std::exchange(cells_, {});
    for (const QAccessible::Id id : cells)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* dw_accessible_list::childAt(int x, int y) const {
    if (!isValid())
        return nullptr;
    dw_control* l = list();
    // What shows over the cells answers for its points, the topmost first.
    const std::vector<QWidget*> over = shown_over();
    for (auto w = over.rbegin(); w != over.rend(); ++w)
        if ((*w)->isVisible() && (*w)->rect().contains((*w)->mapFromGlobal(QPoint(x, y))))
            return QAccessible::queryAccessibleInterface(*w);
    // detail_at takes viewport coordinates and gives a row from 1. A point on no detail row, or on
    // an object that is not a shown column, has no child.
    const auto [row, object] = l->detail_at(l->viewport()->mapFromGlobal(QPoint(x, y)));
    if (row < 1)
        return nullptr;
    const auto& all = columns();
    for (size_t c = 0; c < all.size(); ++c)
        if (all[c].object.compare(object, Qt::CaseInsensitive) == 0)
            return cellAt(row - 1, int(c));
    return nullptr;
}

// Gives {-1, -1} without a current row or shown columns. When the current column is not shown or
// not above 0, the first shown column stands in. Needs a live list.
std::pair<int, int> dw_accessible_list::current_cell() const {
    const int row = list()->GetRow() - 1;
    const auto& all = columns();
    if (row < 0 || row >= rowCount() || all.empty())
        return {-1, -1};
    const int current = list()->GetColumn();
    const auto found = std::find_if(all.begin(), all.end(), [current](const auto& c) {
        return c.column == current && current > 0;
    });
    return {row, found == all.end() ? 0 : int(found - all.begin())};
}

// Returns the interface of the focused widget itself, which may lie deeper than the widget over
// the list. Otherwise the current cell answers, whether or not the list has the focus.
QAccessibleInterface* dw_accessible_list::focusChild() const {
    if (!isValid())
        return nullptr;
    // The focus in what shows over the list (the edit field, a button of a
    // load's progress).
    if (QWidget* focused = QApplication::focusWidget())
        for (QWidget* w : shown_over())
            if (w == focused || w->isAncestorOf(focused))
                return QAccessible::queryAccessibleInterface(focused);
    const auto [row, column] = current_cell();
    return row < 0 ? nullptr : cellAt(row, column);
}

// The selection is the current row: the list selects one row, the one it
// marks and the edit field opens in.

int dw_accessible_list::selectedRowCount() const {
    return int(selectedRows().size());
}

QList<int> dw_accessible_list::selectedRows() const {
    const int row = isValid() ? list()->GetRow() - 1 : -1;
    if (row < 0 || row >= rowCount())
        return {};
    return {row};
}

bool dw_accessible_list::isRowSelected(int row) const {
    return row >= 0 && selectedRows().contains(row);
}

int dw_accessible_list::selectedCellCount() const {
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> dw_accessible_list::selectedCells() const {
    QList<QAccessibleInterface*> out;
    for (const int row : selectedRows())
        for (int c = 0; c < columnCount(); ++c)
            out << cellAt(row, c);
    return out;
}

// Refuses the header and rows past the end, then passes the row on counted from 1; a result of 1
// from SetRow means success.
bool dw_accessible_list::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    return list()->SetRow(row + 1) == 1;
}

// Qt calls this while it handles an event sent by send(). The senders have usually forgotten
// already, and forgetting twice does no harm.
void dw_accessible_list::modelChange(QAccessibleTableModelChangeEvent* event) {
    switch (event->modelChangeType()) {
        case QAccessibleTableModelChangeEvent::ModelReset:
            forget();
            break;
        case QAccessibleTableModelChangeEvent::RowsInserted:
        case QAccessibleTableModelChangeEvent::RowsRemoved:
            forget_cells();
            break;
        default:
            break;
    }
}

// ---- a cell ----

dw_accessible_cell::dw_accessible_cell(const dw_accessible_list* table, int row, int column)
    : table_(table), row_(row), column_(column) {}

// With 5 rows, -1 to 4 are valid. A valid cell has a column that table_->column() finds, so the
// methods below use that pointer without a null test once this holds.
bool dw_accessible_cell::isValid() const {
    return table_->isValid() && row_ >= -1 && row_ < table_->rowCount() && column_ >= 0 &&
           column_ < table_->columnCount();
}

QAccessibleInterface* dw_accessible_cell::table() const {
    return const_cast<dw_accessible_list*>(table_);
}

QAccessibleInterface* dw_accessible_cell::parent() const {
    return table();
}

// Just the name has text: the header's title, or what the list paints in that row.
QString dw_accessible_cell::text(QAccessible::Text type) const {
    if (type != QAccessible::Name || !isValid())
        return {};
    const dw_control::shown_column* c = table_->column(column_);
    if (row_ < 0)
        return c->header;
    return table_->list()->painted_text(c->object, row_ + 1);
}

// The header is measured at the first visible row. One without a header object keeps an empty
// rectangle. The last step moves viewport coordinates to the screen.
QRect dw_accessible_cell::rect() const {
    if (!isValid())
        return {};
    dw_control* list = table_->list();
    const dw_control::shown_column* c = table_->column(column_);
    QRect r;
    if (row_ >= 0)
        r = list->painted_rect(c->object, row_ + 1);
    else if (!c->header_object.isEmpty())
        r = list->painted_rect(c->header_object, list->first_visible_row());
    return r.translated(list->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role dw_accessible_cell::role() const {
    return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State dw_accessible_cell::state() const {
    QAccessible::State s;
    // A tool may still hold a cell after its row has gone; it is told so before anything is read
    // from the list.
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    if (row_ < 0)
        return s;
    dw_control* list = table_->list();
    const int32_t row = row_ + 1;
    s.selectable = true;
    s.selected = isSelected();
    s.focusable = true;
    s.focused = list->hasFocus() && table_->current_cell() == std::pair(row_, column_);
    // Both bounds are rows counted from 1: with rows 11 to 20 visible, row_ 9 is row 10 and counts
    // as offscreen.
    if (row < list->first_visible_row() || row > list->last_visible_row()) {
        s.invisible = true;
        s.offscreen = true;
    }
    return s;
}

// A header cell offers no table cell interface, so selection and header lookups are reached
// through data cells.
void* dw_accessible_cell::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface && row_ >= 0)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool dw_accessible_cell::isSelected() const {
    return row_ >= 0 && table_->isRowSelected(row_);
}

QList<QAccessibleInterface*> dw_accessible_cell::columnHeaderCells() const {
    if (!isValid())
        return {};
    return {table_->cell(-1, column_)};
}

}  // namespace tarnvik
