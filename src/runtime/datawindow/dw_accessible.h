#pragma once

#include "dw_control.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace tarnvik {

// Makes a list reachable by screen readers and desktop test tools: installs
// the accessibility factory for lists (once per program) and reports the
// list's changes as table events: a reset when rows are replaced, sorted or
// filtered or the shown columns change, rows inserted and removed, a row's
// values changed, and selection and focus when the current row moves.
void dw_accessible_attach(dw_control& list);

// The list is a form whose objects are Qt widgets of its own on its
// viewport (the search criteria): screen readers meet those widgets, each
// told by its own label, value and focus, not a table of the form's one row,
// and the list sends no table events. Call it before anything asks for the
// list's interface.
void dw_accessible_as_form(dw_control& list);
// A widget of such a form took the focus: the listener below hears a focus
// event for it. Qt itself tells an active assistive tool, as for any widget.
void dw_accessible_form_focus(QWidget& field);

// Also hands every event the lists send to `listener` (an empty one: to
// nobody). Qt passes events on only while an assistive tool is active; a
// tool of the program's own, or a test, listens here.
void dw_accessible_set_listener(std::function<void(QAccessibleEvent*)> listener);

class dw_accessible_cell;

// A list as a table: its rows in the order shown (after sort and filter),
// its shown columns in the order of their x with the header texts as their
// descriptions, and the current row as the selection. Children are the
// column headers, then the cells row by row; cells are made when asked for,
// so that a long list answers one cell without visiting the others. After
// the cells come the widgets shown over the list (its edit field, a load's
// progress), each with Qt's own interface: a screen reader reads them, finds
// them at their points and presses their buttons.
class dw_accessible_list : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit dw_accessible_list(dw_control* list);
    ~dw_accessible_list() override;

    // QAccessibleInterface
    bool isValid() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    // Makes the row current, as a click would (the list may refuse).
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    // A list always has a current row: it cannot be unselected.
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    dw_control* list() const;
    // A shown column (0-based), or null.
    const dw_control::shown_column* column(int column) const;
    // The cell of `row` (-1: the column's header) and `column`, made on
    // first use.
    QAccessibleInterface* cell(int row, int column) const;
    // The child index of a cell, as child() counts.
    int index_of(int row, int column) const;
    // The current cell: the current row and the current column where it is
    // shown, else the row's first column. {-1, -1} without a current row.
    std::pair<int, int> current_cell() const;

    // The widgets shown over the list, as its children after the cells: the
    // visible child widgets of the list, in the order they stack (the
    // topmost last), other than the viewport and the scroll bars, which are
    // the list's own parts. Qt's interface of a widget names its parent
    // widget's as its parent: what shows over the list is a child of the list
    // (the edit field too), not of the viewport, whose interface is in no
    // tree of the list's.
    std::vector<QWidget*> shown_over() const;

    // Forgets the cells made so far, whose rows now show other values.
    void forget_cells();
    // Forgets the cells and the columns: both are read again when asked for.
    void forget();
    // Reads the shown columns again, when they were read before; whether
    // they changed.
    bool reread_columns();

private:
    const std::vector<dw_control::shown_column>& columns() const;
    // How many of the children are headers and cells, leaving room in an
    // int for the widgets after them.
    int cell_count(int widgets) const;

    const QObject* key_;  // the list, even while it is being destroyed
    mutable std::vector<dw_control::shown_column> columns_;
    mutable bool columns_read_ = false;
    mutable QHash<quint64, QAccessible::Id> cells_;
};

// One cell of a list, or a column's header (row -1). It reads the list
// every time it is asked, so that it always tells what is painted there.
class dw_accessible_cell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    dw_accessible_cell(const dw_accessible_list* table, int row, int column);

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    const dw_accessible_list* table_;
    int row_;
    int column_;
};

}  // namespace tarnvik
