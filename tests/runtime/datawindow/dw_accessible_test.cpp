// The list control as screen readers and desktop test tools see it: read
// through QAccessible only, as an assistive tool reads it.
#include "runtime/datawindow/dw_accessible.h"
#include "runtime/datawindow/dw_control.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <utility>

using namespace tarnvik;

namespace {

// A grid list whose detail objects stand in an x order other than the
// table's and the definition's, with a number format, a code table, a date
// format, a drop-down from another definition, a computed field under a
// header text named after nothing, and a hidden column.
const QString syntax = QStringLiteral(R"(release 9;
datawindow(units=0 color=1073741824 processing=1 )
header(height=72 color="536870912" )
detail(height=68 color="536870912" )
table(column=(type=char(20) name=name dbname="name" )
 column=(type=long name=size dbname="size" )
 column=(type=char(10) name=kind dbname="kind" values="Window~t8/Menu~t4/" )
 column=(type=datetime name=changed dbname="changed" )
 column=(type=char(10) name=pick dbname="pick" )
 column=(type=long name=secret dbname="secret" ) )
text(band=header text=" Name " x="400" y="8" height="56" width="390" name=name_t )
text(band=header text="Size" x="800" y="8" height="56" width="290" name=size_t )
text(band=header text="Type" x="9" y="8" height="56" width="380" name=kind_t )
text(band=header text="Changed" x="1100" y="8" height="56" width="400" name=changed_t )
text(band=header text="Pick" x="1510" y="8" height="56" width="300" name=pick_t )
text(band=header text="Twice" x="1820" y="8" height="56" width="300" name=t_double )
text(band=header text="Secret" x="2130" y="8" height="56" width="200" name=secret_t )
column(band=detail id=1 tabsequence=10 x="400" y="4" height="60" width="390" name=name edit.limit=20 edit.autoselect=no )
column(band=detail id=2 x="800" y="4" height="60" width="290" name=size format="#,##0" )
compute(band=detail expression="size * 2" x="1820" y="4" height="60" width="300" name=twice format="#,##0" )
column(band=detail id=4 x="1100" y="4" height="60" width="400" name=changed format="yyyy-mm-dd" )
column(band=detail id=6 x="2130" y="4" height="60" width="200" name=secret visible="0" )
column(band=detail id=5 x="1510" y="4" height="60" width="300" name=pick dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value )
column(band=detail id=3 x="9" y="4" height="60" width="380" name=kind edit.codetable=yes )
)");

std::vector<dw_value> row(const QString& name, int64_t size, const QString& kind, QDate changed,
                          const QString& pick, int64_t secret) {
    return {name, size, kind, QDateTime(changed, QTime(10, 30)), pick, secret};
}

// Everything the accessibility layer was told about one object.
struct heard {
    QAccessible::Event type;
    int change = -1;  // the model change of a table event
    int child = -1;
    int first_row = -1, last_row = -1;  // the rows a table event names
};

std::vector<heard>& events() {
    static std::vector<heard> all;
    return all;
}

// Listens to the events the lists send about one list while it lives (Qt
// itself passes events on only while an assistive tool is active).
struct listener {
    explicit listener(QObject* object) {
        events().clear();
        dw_accessible_set_listener([object](QAccessibleEvent* event) {
            if (event->object() != object)
                return;
            heard h{event->type(), -1, event->child()};
            if (event->type() == QAccessible::TableModelChanged) {
                const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
                h.change = change->modelChangeType();
                h.first_row = change->firstRow();
                h.last_row = change->lastRow();
            }
            events().push_back(h);
        });
    }
    ~listener() { dw_accessible_set_listener({}); }
    static int count(QAccessible::Event type, int change = -1) {
        return int(std::count_if(events().begin(), events().end(), [&](const heard& h) {
            return h.type == type && h.change == change;
        }));
    }
};

QAccessibleTableInterface* table_of(dw_control& list) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    return iface ? iface->tableInterface() : nullptr;
}

// The table as an assistive tool reads it: every cell's text, row by row.
std::vector<QStringList> read_cells(QAccessibleTableInterface* table) {
    std::vector<QStringList> out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            cells << (cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>"));
        }
        out.push_back(cells);
    }
    return out;
}

QStringList descriptions(QAccessibleTableInterface* table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << table->columnDescription(c);
    return out;
}

struct filled_list {
    dw_control list;
    filled_list() {
        list.resize(900, 400);
        QString error;
        EXPECT_EQ(list.Create(syntax, &error), 1) << error.toStdString();
        EXPECT_EQ(list.store().assign_rows({
                      row("alpha", 1500, "8", QDate(2024, 3, 9), "a", 1),
                      row("beta", 20, "4", QDate(2023, 12, 31), "b", 2),
                      row("gamma", 2750, "4", QDate(2024, 1, 15), "z", 3),
                      row("delta", 999, "8", QDate(2022, 6, 1), "b", 4),
                      row("epsilon", 12000, "5", QDate(2021, 2, 28), "a", 5),
                      row("zeta", 50, "8", QDate(2020, 1, 1), "a", 6),
                  }),
                  6);
        dw_store* child = nullptr;
        EXPECT_EQ(list.GetChild("pick", child), 1);
        if (child)
            child->assign_rows(
                {{QString("a"), QString("Apple")}, {QString("b"), QString("Banana")}});
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
};

}  // namespace

TEST(dw_accessible, a_sorted_and_filtered_list_reads_as_it_is_painted) {
    filled_list l;
    listener heard_of(&l.list);
    ASSERT_EQ(l.list.SetFilter("size > 100"), 1);
    ASSERT_EQ(l.list.Filter(), 1);
    EXPECT_EQ(listener::count(QAccessible::TableModelChanged,
                              QAccessibleTableModelChangeEvent::ModelReset),
              1);
    ASSERT_EQ(l.list.SetSort("size D"), 1);
    ASSERT_EQ(l.list.Sort(), 1);
    EXPECT_EQ(listener::count(QAccessible::TableModelChanged,
                              QAccessibleTableModelChangeEvent::ModelReset),
              2);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&l.list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);

    // Columns in x order under their header texts (trimmed); the computed
    // field's is the text over it; the hidden column is not there.
    EXPECT_EQ(descriptions(table),
              QStringList({"Type", "Name", "Size", "Changed", "Pick", "Twice"}));
    // Rows above 100 by size, largest first; the type through its code table
    // (a value not in it as stored), the pick through the other definition's
    // rows (a value not among them as stored), sizes and dates formatted.
    const std::vector<QStringList> expected = {
        {"5", "epsilon", "12,000", "2021-02-28", "Apple", "24,000"},
        {"Menu", "gamma", "2,750", "2024-01-15", "z", "5,500"},
        {"Window", "alpha", "1,500", "2024-03-09", "Apple", "3,000"},
        {"Window", "delta", "999", "2022-06-01", "Banana", "1,998"},
    };
    EXPECT_EQ(read_cells(table), expected);
    EXPECT_EQ(table->cellAt(4, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 6), nullptr);

    // The children: the column headers, then the cells row by row.
    EXPECT_EQ(iface->childCount(), 5 * 6);
    for (int c = 0; c < 6; ++c) {
        QAccessibleInterface* header = iface->child(c);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(header->text(QAccessible::Name), table->columnDescription(c));
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
            QAccessibleInterface* cell = table->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(iface->indexOfChild(cell), (r + 1) * 6 + c);
            EXPECT_EQ(iface->child((r + 1) * 6 + c), cell);
            EXPECT_EQ(cell->parent(), iface);
            QAccessibleTableCellInterface* as_cell = cell->tableCellInterface();
            ASSERT_NE(as_cell, nullptr);
            EXPECT_EQ(as_cell->rowIndex(), r);
            EXPECT_EQ(as_cell->columnIndex(), c);
            EXPECT_EQ(as_cell->columnHeaderCells().value(0), iface->child(c));
        }

    // A cell stands where it is painted: the point in its middle finds it.
    QAccessibleInterface* gamma = table->cellAt(1, 1);
    EXPECT_EQ(iface->childAt(gamma->rect().center().x(), gamma->rect().center().y()), gamma);

    // Without the filter every row is back.
    ASSERT_EQ(l.list.SetFilter(""), 1);
    ASSERT_EQ(l.list.Filter(), 1);
    EXPECT_EQ(listener::count(QAccessible::TableModelChanged,
                              QAccessibleTableModelChangeEvent::ModelReset),
              3);
    table = table_of(l.list);
    ASSERT_EQ(table->rowCount(), 6);
    QStringList names;
    for (int r = 0; r < 6; ++r)
        names << table->cellAt(r, 1)->text(QAccessible::Name);
    // The rows the filter hid come back after the sorted ones, in the order
    // they had: the list never sorts by itself.
    EXPECT_EQ(names, QStringList({"epsilon", "gamma", "alpha", "delta", "beta", "zeta"}));

    // The picks read the drop-down's rows as they are now, not as they were
    // when the cells were read before.
    dw_store* child = nullptr;
    ASSERT_EQ(l.list.GetChild("pick", child), 1);
    ASSERT_EQ(child->SetItem(1, "c_value", QString("z")), 1);
    QStringList picks;
    for (int r = 0; r < 6; ++r)
        picks << table->cellAt(r, 4)->text(QAccessible::Name);
    EXPECT_EQ(picks, QStringList({"a", "Apple", "a", "Banana", "Banana", "a"}));
}

TEST(dw_accessible, the_current_row_is_the_selection_and_its_moves_are_told) {
    filled_list l;
    ASSERT_EQ(l.list.SetColumn("size"), 1);
    ASSERT_EQ(l.list.SetRow(1), 1);
    l.list.activateWindow();
    l.list.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(l.list.hasFocus());

    listener heard_of(&l.list);
    ASSERT_EQ(l.list.SetRow(3), 1);
    QAccessibleTableInterface* table = table_of(l.list);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_EQ(table->selectedRowCount(), 1);
    EXPECT_TRUE(table->isRowSelected(2));
    EXPECT_FALSE(table->isRowSelected(0));
    EXPECT_EQ(table->selectedCellCount(), 6);
    EXPECT_EQ(table->selectedCells().value(0), table->cellAt(2, 0));
    EXPECT_TRUE(table->cellAt(2, 4)->tableCellInterface()->isSelected());
    EXPECT_FALSE(table->cellAt(1, 4)->tableCellInterface()->isSelected());
    // The current cell (row 3, the size in the third shown column) has the
    // focus, and both events name it: header row, then rows 1 and 2 before.
    const int child = 3 * 6 + 2;
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[0].type, QAccessible::Selection);
    EXPECT_EQ(events()[0].child, child);
    EXPECT_EQ(events()[1].type, QAccessible::Focus);
    EXPECT_EQ(events()[1].child, child);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&l.list);
    EXPECT_EQ(iface->focusChild(), table->cellAt(2, 2));
    EXPECT_TRUE(table->cellAt(2, 2)->state().focused);
    EXPECT_FALSE(table->cellAt(2, 1)->state().focused);

    // Selecting a row through the table moves the current row; a row out of
    // range and unselecting leave it.
    events().clear();
    EXPECT_TRUE(table->selectRow(4));
    EXPECT_EQ(l.list.GetRow(), 5);
    EXPECT_EQ(listener::count(QAccessible::Selection), 1);
    EXPECT_FALSE(table->selectRow(6));
    EXPECT_FALSE(table->unselectRow(4));
    EXPECT_EQ(table->selectedRows(), QList<int>{4});
    // A move to another column of the same row changes the focus only.
    events().clear();
    ASSERT_EQ(l.list.SetColumn("name"), 1);
    EXPECT_EQ(listener::count(QAccessible::Selection), 0);
    ASSERT_EQ(listener::count(QAccessible::Focus), 1);
    EXPECT_EQ(events().back().child, 5 * 6 + 1);
}

TEST(dw_accessible, changes_of_rows_and_columns_are_told) {
    using change = QAccessibleTableModelChangeEvent;
    struct Case {
        const char* what;
        std::function<void(dw_control&)> act;
        int change;
        int first_row, last_row;  // -1 when the event names none
        int rows, columns;        // what the table has afterwards
    };
    const Case cases[] = {
        {"a row inserted before the second", [](dw_control& l) { l.store().InsertRow(2); },
         change::RowsInserted, 1, 1, 7, 6},
        {"the third row deleted", [](dw_control& l) { l.store().DeleteRow(3); },
         change::RowsRemoved, 2, 2, 5, 6},
        {"a value of the fourth row", [](dw_control& l) { l.store().SetItem(4, "size", 7); },
         change::DataChanged, 3, 3, 6, 6},
        {"the hidden column shown",
         [](dw_control& l) { EXPECT_EQ(l.Modify("secret.visible=1"), ""); }, change::ModelReset, -1,
         -1, 6, 7},
        {"a header retitled", [](dw_control& l) { EXPECT_EQ(l.Modify("size_t.text='Bytes'"), ""); },
         change::ModelReset, -1, -1, 6, 6},
        {"every row replaced",
         [](dw_control& l) { l.store().assign_rows({row("one", 1, "8", {}, "a", 1)}); },
         change::ModelReset, -1, -1, 1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filled_list l;
        QAccessibleTableInterface* table = table_of(l.list);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->columnCount(), 6);  // the columns as read before the change
        listener heard_of(&l.list);
        c.act(l.list);
        ASSERT_EQ(listener::count(QAccessible::TableModelChanged, c.change), 1);
        const auto found = std::find_if(events().begin(), events().end(),
                                        [&](const heard& h) { return h.change == c.change; });
        EXPECT_EQ(found->first_row, c.first_row);
        EXPECT_EQ(found->last_row, c.last_row);
        table = table_of(l.list);
        EXPECT_EQ(table->rowCount(), c.rows);
        EXPECT_EQ(table->columnCount(), c.columns);
    }
    // What was changed reads as changed.
    filled_list l;
    QAccessibleTableInterface* table = table_of(l.list);
    ASSERT_EQ(l.list.Modify("size_t.text='Bytes' secret.visible=1"), "");
    EXPECT_EQ(table->columnDescription(2), "Bytes");
    EXPECT_EQ(table->columnDescription(6), "Secret");
    EXPECT_EQ(table->cellAt(5, 6)->text(QAccessible::Name), "6");
    l.list.store().SetItem(1, "size", 1234567);
    EXPECT_EQ(table->cellAt(0, 2)->text(QAccessible::Name), "1,234,567");
}

TEST(dw_accessible, the_edit_field_keeps_its_own_text) {
    filled_list l;
    ASSERT_EQ(l.list.SetColumn("name"), 1);
    ASSERT_EQ(l.list.SetRow(2), 1);
    ASSERT_EQ(l.list.edit_current(), 1);
    auto* field = qobject_cast<QLineEdit*>(l.list.edit_field());
    ASSERT_NE(field, nullptr);
    l.list.activateWindow();
    field->setFocus();
    QApplication::processEvents();
    field->setText("betamax");

    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->role(), QAccessible::EditableText);
    EXPECT_EQ(edit->text(QAccessible::Value), "betamax");
    // The cell under it shows the stored value until the text is accepted.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&l.list);
    QAccessibleTableInterface* table = iface->tableInterface();
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name), "beta");
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(iface->focusChild(), edit);
    const QRect r = field->rect();
    const QPoint middle = field->mapToGlobal(r.center());
    EXPECT_EQ(iface->childAt(middle.x(), middle.y()), edit);

    ASSERT_EQ(l.list.AcceptText(), 1);
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name), "betamax");
}

TEST(dw_accessible, what_shows_over_the_list_follows_its_cells_in_the_tree) {
    filled_list l;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&l.list);
    ASSERT_NE(iface, nullptr);
    // Six rows and a header of six shown columns.
    const int cells = (6 + 1) * 6;
    ASSERT_EQ(iface->childCount(), cells);

    // The edit field, and a panel that its owner shows over
    // the list (as a load's progress), with a button on it.
    ASSERT_EQ(l.list.SetColumn("name"), 1);
    ASSERT_EQ(l.list.SetRow(2), 1);
    ASSERT_EQ(l.list.edit_current(), 1);
    QWidget* field = l.list.edit_field();
    ASSERT_NE(field, nullptr);
    QFrame panel(&l.list);
    panel.setGeometry(300, 150, 200, 80);
    QPushButton button(QStringLiteral("Stop"), &panel);
    button.setGeometry(10, 10, 80, 30);
    bool pressed = false;
    QObject::connect(&button, &QPushButton::clicked, [&] { pressed = true; });
    panel.show();
    panel.raise();

    struct Shown {
        const char* what;
        QWidget* widget;
        int index;  // its child index, after the cells, in the order they stack
    };
    const Shown shown[] = {{"edit field", field, cells}, {"panel", &panel, cells + 1}};
    EXPECT_EQ(iface->childCount(), cells + 2);
    for (const Shown& w : shown) {
        SCOPED_TRACE(w.what);
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(w.widget);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(iface->child(w.index), child);
        EXPECT_EQ(iface->indexOfChild(child), w.index);
        // Its points are its own, not the cells' beneath it.
        const QPoint middle = w.widget->mapToGlobal(w.widget->rect().center());
        EXPECT_EQ(iface->childAt(middle.x(), middle.y()), child);
    }
    // The panel's own interface names the list as its parent, and its
    // button is pressed through the tree.
    QAccessibleInterface* panel_told = iface->child(cells + 1);
    ASSERT_NE(panel_told, nullptr);
    EXPECT_EQ(panel_told->parent(), iface);
    QAccessibleInterface* button_told = panel_told->child(0);
    ASSERT_NE(button_told, nullptr);
    EXPECT_EQ(button_told->text(QAccessible::Name), "Stop");
    button_told->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed; }));
    // The focus in the panel is the list's focus child.
    l.list.activateWindow();
    button.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(iface->focusChild(), button_told);

    // Hidden, the panel leaves the tree; the cells stay where they were.
    panel.hide();
    EXPECT_EQ(iface->childCount(), cells + 1);
    EXPECT_EQ(iface->indexOfChild(panel_told), -1);
    EXPECT_EQ(iface->child(cells - 1)->text(QAccessible::Name),
              table_of(l.list)->cellAt(5, 5)->text(QAccessible::Name));
}

// A screen reader that walks the tree meets one tree: up from the focus in
// what shows over the list, each parent lists the step below it at the index
// it gives, as far as the application; down from the list, the widget it
// lists after its cells names the list as its parent.
TEST(dw_accessible, what_shows_over_the_list_and_the_list_name_each_other) {
    struct Case {
        const char* what;
        // Shows a widget over the list: what shows, and what takes the focus.
        std::function<std::pair<QWidget*, QWidget*>(dw_control&)> show;
        int column;  // the shown column of the cell it stands over, or -1
    };
    const auto edit_field_on = [](dw_control& list, const QString& column) {
        EXPECT_EQ(list.SetColumn(column), 1);
        EXPECT_EQ(list.SetRow(2), 1);
        EXPECT_EQ(list.edit_current(), 1);
        return std::pair(list.edit_field(), list.edit_field());
    };
    const Case cases[] = {
        {"the edit field",
         [&](dw_control& list) { return edit_field_on(list, QStringLiteral("name")); }, 1},
        // A drop-down's field is a box of choices, not a line.
        {"a drop-down's field",
         [&](dw_control& list) {
             EXPECT_EQ(list.Modify("pick.tabsequence=20"), "");
             return edit_field_on(list, QStringLiteral("pick"));
         },
         4},
        {"a panel with a button (as a load's progress)",
         [](dw_control& list) {
             auto* panel = new QFrame(&list);
             panel->setGeometry(300, 150, 200, 80);
             auto* button = new QPushButton(QStringLiteral("Stop"), panel);
             button->setGeometry(10, 10, 80, 30);
             panel->show();
             panel->raise();
             return std::pair<QWidget*, QWidget*>(panel, button);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filled_list l;
        const auto [shown, focus] = c.show(l.list);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isVisible());
        l.list.activateWindow();
        focus->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(focus->hasFocus());

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&l.list);
        ASSERT_NE(list, nullptr);
        QAccessibleInterface* over = QAccessible::queryAccessibleInterface(shown);
        ASSERT_NE(over, nullptr);

        // Down from the list to the widget and back.
        const int cells = (6 + 1) * 6;
        const int index = list->indexOfChild(over);
        EXPECT_EQ(index, cells);
        EXPECT_EQ(list->child(index), over);
        EXPECT_EQ(over->parent(), list);
        // A field stands where its cell is told to be.
        if (c.column >= 0) {
            EXPECT_EQ(over->rect(), list->tableInterface()->cellAt(1, c.column)->rect());
        }

        // Up from the focus: the list's focus child, then every parent on
        // the way lists the step below it.
        QAccessibleInterface* focused = list->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->object(), focus);
        bool met_list = false;
        QAccessibleInterface* at = focused;
        for (int depth = 0; depth < 10; ++depth) {
            QAccessibleInterface* parent = at->parent();
            ASSERT_NE(parent, nullptr);
            SCOPED_TRACE(parent->text(QAccessible::Name).toStdString() + " over " +
                         (at->object() ? at->object()->metaObject()->className() : "a cell"));
            const int i = parent->indexOfChild(at);
            EXPECT_GE(i, 0) << "the parent does not list it";
            if (i < 0)
                break;  // the walk has left the tree
            EXPECT_EQ(parent->child(i), at);
            if (parent == list) {
                met_list = true;
                EXPECT_EQ(at, over);
            }
            if (parent->role() == QAccessible::Application)
                break;
            at = parent;
        }
        EXPECT_TRUE(met_list);
    }
}

TEST(dw_accessible, a_long_list_answers_its_last_cell) {
    dw_control list;
    ASSERT_EQ(list.Create(syntax), 1);
    constexpr int rows = 100'000;
    std::vector<std::vector<dw_value>> values;
    values.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        values.push_back(row(QStringLiteral("n%1").arg(i), i, i % 2 ? "8" : "4", QDate(2024, 5, 6),
                             QString(), i));
    ASSERT_EQ(list.store().assign_rows(std::move(values)), rows);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), rows);
    EXPECT_EQ(iface->childCount(), (rows + 1) * 6);
    QStringList last;
    for (int c = 0; c < table->columnCount(); ++c)
        last << table->cellAt(rows - 1, c)->text(QAccessible::Name);
    EXPECT_EQ(last, QStringList({"Menu", "n100000", "100,000", "2024-05-06", "", "200,000"}));
    EXPECT_EQ(iface->child((rows + 1) * 6 - 1)->text(QAccessible::Name), "200,000");
}
