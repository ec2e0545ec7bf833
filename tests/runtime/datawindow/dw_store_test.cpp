#include "runtime/datawindow/dw_store.h"
#include "core/s_libentry.h"
#include "runtime/datawindow/dw_model_fixtures.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <random>

using namespace tarnvik;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

struct small_row {
    QString name;
    int32_t size;
    std::optional<QDateTime> changed;
};

QStringList column_texts(const dw_store& store, const QString& column) {
    QStringList out;
    for (int32_t r = 1; r <= store.RowCount(); ++r)
        out << store.GetItemString(r, column);
    return out;
}

dw_store* small_list(dw_store& store) {
    EXPECT_EQ(store.Create(test::small_list_syntax()), 1);
    return &store;
}

// name, size
void fill(dw_store& store, const std::vector<std::pair<QString, int>>& rows) {
    std::vector<small_row> records;
    for (const auto& [n, sz] : rows)
        records.push_back({n, sz, std::nullopt});
    ASSERT_EQ(store.assign_records(records), int32_t(rows.size()));
}

}  // namespace

TEST(dw_store, assigns_record_arrays_field_n_to_column_n) {
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9));
    std::vector<s_libentry> entries = {
        {"PB9", "window", "8", "Window", "w_main", 12, "the main window", t, t, t, 3, 1536, 4096,
         "00001000", 9, "/lib/a.pbl"},
        {"PB9",
         "",
         "3",
         "Function",
         "f_go",
         0,
         "",
         {},
         t,
         {},
         1,
         10,
         -1,  // the entry's signed reading of offset 0xFFFFFFFF
         "FFFFFFFF",
         9,
         "/lib/a.pbl"},
    };
    QSignalSpy reset(&store, &dw_store::rows_reset);
    ASSERT_EQ(store.assign_records(entries), 2);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(s(store.GetItemString(1, "objectname")), "w_main");
    EXPECT_EQ(store.GetItemNumber(1, "comment_len"), 12);
    EXPECT_EQ(store.GetItemDateTime(1, "dt_regenerate"), t);
    EXPECT_EQ(store.GetItemNumber(2, "l_offset"), 4294967295.0);  // ulong keeps its full range
    EXPECT_EQ(s(store.GetItemString(2, 16)), "/lib/a.pbl");
    EXPECT_TRUE(dw_is_null(store.GetItem(2, "dt_node")));  // no time is null
    EXPECT_EQ(s(store.GetItemString(2, "systemclass")), "");
}

TEST(dw_store, assignment_of_a_value_that_does_not_fit_changes_nothing) {
    dw_store store;
    small_list(store);
    fill(store, {{"a", 1}});
    // A tuple works too; "x" is no number for the size column.
    std::vector<std::tuple<QString, QString>> bad = {{"b", "2"}, {"c", "x"}};
    EXPECT_EQ(store.assign_records(bad), -1);
    EXPECT_EQ(store.RowCount(), 1);
    EXPECT_EQ(s(store.GetItemString(1, "name")), "a");
    std::vector<std::tuple<QString, QString>> good = {{"b", "2"}};
    EXPECT_EQ(store.assign_records(good), 1);
    EXPECT_EQ(store.GetItemNumber(1, "size"), 2);
}

TEST(dw_store, insert_set_and_discard_rows) {
    dw_store store;
    small_list(store);
    fill(store, {{"a", 1}, {"b", 2}, {"c", 3}});
    QSignalSpy inserted(&store, &dw_store::rows_inserted);
    QSignalSpy removed(&store, &dw_store::rows_removed);
    QSignalSpy changed(&store, &dw_store::item_changed);

    EXPECT_EQ(store.InsertRow(2), 2);  // before row 2
    EXPECT_EQ(store.InsertRow(0), 5);  // at the end
    EXPECT_EQ(store.InsertRow(7), -1);
    EXPECT_EQ(store.InsertRow(-1), -1);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0][0].toInt(), 2);

    EXPECT_EQ(store.SetItem(2, "name", QString("new")), 1);
    EXPECT_EQ(store.SetItem(2, "size", QString("12")), 1);  // text converted for a long column
    EXPECT_EQ(store.SetItem(2, "size", QString("twelve")), -1);
    EXPECT_EQ(store.SetItem(9, "size", int64_t(1)), -1);
    EXPECT_EQ(store.SetItem(1, "nosuch", int64_t(1)), -1);
    EXPECT_EQ(store.SetItem(1, "hidden", int64_t(-1)), -1);  // ulong takes no negative number
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"a", "new", "b", "c", ""}));
    EXPECT_EQ(store.GetItemNumber(2, "size"), 12);

    EXPECT_EQ(store.RowsDiscard(2, 3, dw_buffer::primary), 1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"a", "c", ""}));
    EXPECT_EQ(store.RowsDiscard(3, 4, dw_buffer::primary), -1);
    EXPECT_EQ(store.RowsDiscard(2, 1, dw_buffer::primary), -1);
    EXPECT_EQ(store.DeletedCount(), 0);  // discarded rows are gone, not deleted
    EXPECT_EQ(store.DeleteRow(1), 1);
    EXPECT_EQ(store.DeletedCount(), 1);
    EXPECT_EQ(s(store.GetItemString(1, "name", dw_buffer::deleted)), "a");
    EXPECT_EQ(removed.count(), 2);
}

TEST(dw_store, rows_copy_appends_or_inserts_into_another_store) {
    dw_store source, target, other;
    small_list(source);
    small_list(target);
    fill(source, {{"a", 1}, {"b", 2}, {"c", 3}});
    fill(target, {{"x", 9}});
    EXPECT_EQ(source.RowsCopy(2, 3, dw_buffer::primary, target, 1, dw_buffer::primary), 1);
    EXPECT_EQ(column_texts(target, "name"), (QStringList{"b", "c", "x"}));
    EXPECT_EQ(source.RowsCopy(1, 99, dw_buffer::primary, target, 99, dw_buffer::primary),
              1);  // clipped, appended
    EXPECT_EQ(column_texts(target, "name"), (QStringList{"b", "c", "x", "a", "b", "c"}));
    EXPECT_EQ(source.RowsCopy(1, 3, dw_buffer::primary, source, 1, dw_buffer::primary),
              1);  // into itself
    EXPECT_EQ(column_texts(source, "name"), (QStringList{"a", "b", "c", "a", "b", "c"}));
    // Columns that do not agree: refused.
    ASSERT_EQ(other.Create(test::column_values_syntax("long")), 1);
    EXPECT_EQ(source.RowsCopy(1, 1, dw_buffer::primary, other, 1, dw_buffer::primary), -1);
    EXPECT_EQ(source.RowsCopy(4, 3, dw_buffer::primary, target, 1, dw_buffer::primary), -1);
    EXPECT_EQ(source.RowsCopy(0, 3, dw_buffer::primary, target, 1, dw_buffer::primary), -1);
    // Definition taken over from the syntax, then the rows, as the print preview does.
    dw_store preview;
    ASSERT_EQ(preview.Create(source.Describe("datawindow.syntax")), 1);
    EXPECT_EQ(
        source.RowsCopy(1, source.RowCount(), dw_buffer::primary, preview, 1, dw_buffer::primary),
        1);
    EXPECT_EQ(s(preview.data_text()), s(source.data_text()));
}

namespace {

QStringList buffer_texts(const dw_store& store, dw_buffer buffer) {
    const int32_t n = buffer == dw_buffer::filter ? store.FilteredCount() : store.RowCount();
    QStringList out;
    for (int32_t r = 1; r <= n; ++r)
        out << store.GetItemString(r, "name", buffer);
    return out;
}

// a and d shown, b and c hidden by the filter between them.
void fill_with_hidden_middle(dw_store& store) {
    small_list(store);
    fill(store, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    ASSERT_EQ(store.SetFilter(QString("name = 'a' or name = 'd'")), 1);
    ASSERT_EQ(store.Filter(), 1);
}

QStringList all_rows_unfiltered(dw_store& store) {
    EXPECT_EQ(store.SetFilter(QString("")), 1);
    EXPECT_EQ(store.Filter(), 1);
    return column_texts(store, "name");
}

}  // namespace

TEST(dw_store, rows_copy_puts_the_block_together_right_before_the_row_named) {
    // The copied rows stand together in their buffer, and where that buffer's
    // row named stands among the hidden rows once the filter is cleared.
    struct Case {
        int32_t before;
        dw_buffer to;
        QStringList buffer;  // the target buffer after the copy
        QStringList all;     // every row after the filter is cleared
    };
    const Case cases[] = {
        {2, dw_buffer::primary, {"a", "x", "y", "d"}, {"a", "b", "c", "x", "y", "d"}},
        {1, dw_buffer::primary, {"x", "y", "a", "d"}, {"x", "y", "a", "b", "c", "d"}},
        {99, dw_buffer::primary, {"a", "d", "x", "y"}, {"a", "b", "c", "d", "x", "y"}},
        // Into the hidden rows: before b is after a, the row shown before it.
        {1, dw_buffer::filter, {"x", "y", "b", "c"}, {"a", "x", "y", "b", "c", "d"}},
        {2, dw_buffer::filter, {"b", "x", "y", "c"}, {"a", "b", "x", "y", "c", "d"}},
        {99, dw_buffer::filter, {"b", "c", "x", "y"}, {"a", "b", "c", "d", "x", "y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " into buffer " << int(c.to));
        dw_store source, target;
        small_list(source);
        fill(source, {{"x", 8}, {"y", 9}});
        fill_with_hidden_middle(target);
        ASSERT_EQ(source.RowsCopy(1, 2, dw_buffer::primary, target, c.before, c.to), 1);
        EXPECT_EQ(buffer_texts(target, c.to), c.buffer);
        EXPECT_EQ(all_rows_unfiltered(target), c.all);
    }
}

TEST(dw_store, rows_copy_of_more_rows_than_fit_between_two_keeps_every_row_in_order) {
    // A block of thousands between two neighbours, then one row at a time
    // into the same place: the rows around keep their order with the copies.
    dw_store source, single, target;
    small_list(source);
    small_list(single);
    std::vector<std::pair<QString, int>> block, ones;
    for (int i = 1; i <= 3000; ++i)
        block.emplace_back(QString("r%1").arg(i, 4, 10, QChar('0')), i);
    for (int i = 1; i <= 30; ++i)
        ones.emplace_back(QString("s%1").arg(i, 2, 10, QChar('0')), i);
    fill(source, block);
    fill(single, ones);
    fill_with_hidden_middle(target);
    ASSERT_EQ(source.RowsCopy(1, 3000, dw_buffer::primary, target, 2, dw_buffer::primary), 1);
    for (int32_t i = 1; i <= 30; ++i)  // each right before d, the last row
        ASSERT_EQ(single.RowsCopy(i, i, dw_buffer::primary, target, target.RowCount(),
                                  dw_buffer::primary),
                  1);
    QStringList expected{"a", "b", "c"};
    for (const auto& [name, size] : block)
        expected << name;
    for (const auto& [name, size] : ones)
        expected << name;
    expected << "d";
    EXPECT_EQ(s(all_rows_unfiltered(target).join(' ')), s(expected.join(' ')));
}

TEST(dw_store, column_values_move_in_blocks_and_the_value_list_merges_neighbours) {
    // The column values window: a block read of one column, a block write
    // into a one-column list, sort, then discard of equal neighbours.
    dw_store source;
    small_list(source);
    fill(source, {{"a", 3}, {"b", 1}, {"c", 3}, {"d", 2}, {"e", 1}});
    source.InsertRow(0);
    source.InsertRow(0);  // two nulls
    const int id = QString(source.Describe("size.id")).toInt();
    ASSERT_EQ(id, 2);
    dw_store values;
    ASSERT_EQ(values.Create(test::column_values_syntax(source.Describe("size.coltype"))), 1);
    const auto block = source.column_values("#" + QString::number(id), 1, source.RowCount());
    ASSERT_EQ(block.size(), 7u);
    ASSERT_EQ(values.set_column_values("c_value", 1, block), 1);
    ASSERT_EQ(values.RowCount(), 7);
    ASSERT_EQ(values.SetSort(QString("c_value")), 1);
    ASSERT_EQ(values.Sort(), 1);
    int32_t rows = values.RowCount();
    dw_value last = values.GetItem(rows, 1);
    for (int32_t row = rows - 1; row >= 1; --row) {
        const dw_value v = values.GetItem(row, 1);
        if (dw_equal(v, last))
            values.RowsDiscard(row, row, dw_buffer::primary);
        else
            last = v;
    }
    EXPECT_EQ(column_texts(values, "c_value"),
              (QStringList{"", "", "1", "2", "3"}));  // nulls stay apart

    const auto data = source.data_block(2, 1, 3, 2);
    ASSERT_EQ(data.size(), 2u);
    ASSERT_EQ(data[0].size(), 2u);
    EXPECT_EQ(s(dw_value_text(data[1][0])), "c");
    EXPECT_EQ(s(dw_value_text(data[1][1])), "3");
    EXPECT_TRUE(source.column_values("size", 9, 10).empty());
    EXPECT_EQ(values.set_column_values("c_value", 1, {dw_value(QString("x"))}), -1);  // no number
}

TEST(dw_store, sort_criteria_are_kept_and_reported_with_direction_letters) {
    dw_store store;
    small_list(store);
    struct Case {
        QString criteria;
        int32_t result;
        QString reported;  // afterwards
    };
    const Case cases[] = {
        {"name A, size D", 1, "name A, size D"},
        {"size", 1, "size A"},                   // no letter: ascending
        {"NAME d,Size a", 1, "name D, size A"},  // any letter case
        {"#2 D", 1, "size D"},
        {"nosuch A", -1, "size D"},  // unknown: -1, criteria kept
        {"NULL", -1, "size D"},      // the stored "NULL" is no column
        {"name A, nosuch D", -1, "size D"},
        {"upper(name) A", 1, "upper(name) A"},  // an expression
        {"if(size > 1, size, 0) D, name", 1,
         "if(size > 1, size, 0) D, name A"},  // commas inside it
        {"", 1, "?"},                         // no criteria
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.criteria));
        EXPECT_EQ(store.SetSort(c.criteria), c.result);
        EXPECT_EQ(s(store.Describe("datawindow.table.sort")), s(c.reported));
        EXPECT_EQ(s(store.Describe("Datawindow.Table.Sort")), s(c.reported));
    }
}

TEST(dw_store, sorts_by_one_and_by_several_columns_nulls_first) {
    dw_store store;
    small_list(store);
    fill(store, {{"b", 2}, {"B", 1}, {"a", 2}, {"c", 10}, {"", 3}});
    store.SetItem(5, "name", dw_value());
    ASSERT_EQ(store.SetSort(QString("name A")), 1);
    ASSERT_EQ(store.Sort(), 1);
    EXPECT_EQ(column_texts(store, "name"),
              (QStringList{"", "a", "B", "b", "c"}));  // letter case second
    ASSERT_EQ(store.SetSort(QString("size D, name A")), 1);
    ASSERT_EQ(store.Sort(), 1);
    EXPECT_EQ(column_texts(store, "size"),
              (QStringList{"10", "3", "2", "2", "1"}));  // numbers by value
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"c", "", "a", "b", "B"}));
    // Dates sort by time, not as text.
    store.SetItem(1, "changed", QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    store.SetItem(2, "changed", QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    store.SetItem(3, "changed", QDateTime(QDate(2023, 12, 31), QTime(23, 0)));
    ASSERT_EQ(store.SetSort(QString("changed D")), 1);
    ASSERT_EQ(store.Sort(), 1);
    EXPECT_EQ(column_texts(store, "name").mid(0, 3), (QStringList{"c", "", "a"}));
}

TEST(dw_store, rows_are_sorted_and_filtered_only_on_request) {
    dw_store store;
    small_list(store);
    fill(store, {{"b", 2}, {"a", 1}});
    ASSERT_EQ(store.SetSort(QString("name A")), 1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"b", "a"}));  // SetSort alone does not sort
    ASSERT_EQ(store.Sort(), 1);
    store.InsertRow(0);
    store.SetItem(3, "name", QString("0"));
    store.SetItem(1, "name", QString("z"));
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"z", "b", "0"}));
    ASSERT_EQ(store.SetFilter(QString("size > 1")), 1);
    EXPECT_EQ(store.RowCount(), 3);  // SetFilter alone does not filter
    ASSERT_EQ(store.Filter(), 1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"b"}));
    store.InsertRow(0);  // the filter stays, but a new row is not filtered
    store.SetItem(2, "size", int64_t(0));
    fill(store, {{"p", 0}, {"q", 5}});  // nor are assigned rows
    EXPECT_EQ(store.RowCount(), 2);
    EXPECT_EQ(s(store.Describe("datawindow.table.filter")), "size > 1");
    ASSERT_EQ(store.Filter(), 1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"q"}));
}

TEST(dw_store, filter_like_hides_rows_and_an_empty_filter_brings_them_back_in_place) {
    dw_store store;
    small_list(store);
    fill(store, {{"w_main", 1}, {"f_go", 2}, {"w_about", 3}, {"m_frame", 4}});
    QSignalSpy filtered(&store, &dw_store::filtered);
    ASSERT_EQ(store.SetFilter(QString("name like 'w_%'")), 1);
    ASSERT_EQ(store.Filter(), 1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"w_main", "w_about"}));
    EXPECT_EQ(store.FilteredCount(), 2);
    EXPECT_EQ(s(store.GetItemString(1, "name", dw_buffer::filter)), "f_go");
    ASSERT_EQ(store.SetFilter(QString("")), 1);
    ASSERT_EQ(store.Filter(), 1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"w_main", "f_go", "w_about", "m_frame"}));
    EXPECT_EQ(filtered.count(), 2);
    // Sorted while filtered: the hidden rows come back after the others.
    ASSERT_EQ(store.SetFilter(QString("size <> 2")), 1);
    ASSERT_EQ(store.Filter(), 1);
    ASSERT_EQ(store.SetSort(QString("size D")), 1);
    ASSERT_EQ(store.Sort(), 1);
    ASSERT_EQ(store.SetFilter(QString("")), 1);
    ASSERT_EQ(store.Filter(), 1);
    EXPECT_EQ(column_texts(store, "size"), (QStringList{"4", "3", "1", "2"}));
}

TEST(dw_store, bad_filters_answer_minus_one_and_leave_the_list) {
    dw_store store;
    small_list(store);
    fill(store, {{"a", 1}, {"b", 2}});
    ASSERT_EQ(store.SetFilter(QString("size > 1")), 1);
    const QString bad[] = {"nosuch = 1", "name > 5", "size like 'a%'", "size >", "NULL"};
    for (const QString& f : bad) {
        SCOPED_TRACE(s(f));
        EXPECT_EQ(store.SetFilter(f), -1);
        EXPECT_FALSE(store.check_filter(f).isEmpty());
        EXPECT_EQ(s(store.filter_expression()), "size > 1");
    }
    EXPECT_EQ(store.RowCount(), 2);
    EXPECT_EQ(s(store.check_filter("double_size > 2")), "");  // a computed field may be named
    // An error found only while filtering (division by zero) keeps every row.
    ASSERT_EQ(store.SetFilter(QString("10 / (size - 1) > 0")), 1);
    EXPECT_EQ(store.Filter(), -1);
    EXPECT_EQ(column_texts(store, "name"), (QStringList{"a", "b"}));
}

TEST(dw_store, find_searches_forward_and_backward) {
    dw_store store;
    small_list(store);
    fill(store, {{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}});
    struct Case {
        QString expr;
        int32_t start, end, found;
    };
    const Case cases[] = {
        {"name = 'a'", 1, 4, 1}, {"name = 'a'", 2, 4, 3}, {"name = 'a'", 4, 1, 3},
        {"name = 'a'", 2, 1, 1}, {"name = 'x'", 1, 4, 0}, {"name like '%'", 9, 9, 4},  // clipped
        {"name = ", 1, 4, -1},   {"name > 1", 1, 4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.expr));
        EXPECT_EQ(store.Find(c.expr, c.start, c.end), c.found);
    }
    dw_store empty;
    small_list(empty);
    EXPECT_EQ(empty.Find("name = 'a'", 1, 1), 0);
}

TEST(dw_store, current_row_ignores_zero_and_follows_removed_rows) {
    dw_store store;
    small_list(store);
    fill(store, {{"a", 1}, {"b", 2}, {"c", 3}});
    EXPECT_EQ(store.SetRow(2), 1);
    EXPECT_EQ(store.SetRow(0), -1);
    EXPECT_EQ(store.GetRow(), 2);
    EXPECT_EQ(store.SetRow(4), -1);
    EXPECT_EQ(s(dw_value_text(store.Evaluate("if(GetRow() = CurrentRow(), 1, 0)", 2))), "1");
    EXPECT_EQ(store.SetColumn(QString("size")), 1);
    EXPECT_EQ(s(store.GetColumnName()), "size");
    EXPECT_EQ(store.SetColumn(QString("nosuch")), -1);
    store.RowsDiscard(1, 1, dw_buffer::primary);
    EXPECT_EQ(store.GetRow(), 1);  // still on "b"
    EXPECT_EQ(s(store.GetItemString(store.GetRow(), "name")), "b");
}

TEST(dw_store, shared_data_is_seen_and_changed_by_both_stores) {
    dw_store owner, shown;
    small_list(owner);
    small_list(shown);
    fill(owner, {{"a", 1}});
    QSignalSpy shown_inserted(&shown, &dw_store::rows_inserted);
    ASSERT_EQ(owner.ShareData(shown), 1);
    EXPECT_EQ(shown.RowCount(), 1);
    owner.InsertRow(0);
    EXPECT_EQ(shown.RowCount(), 2);
    EXPECT_EQ(shown_inserted.count(), 1);
    shown.SetItem(2, "name", QString("b"));
    EXPECT_EQ(s(owner.GetItemString(2, "name")), "b");
    EXPECT_EQ(shown.ShareDataOff(), 1);  // a sharing store leaves with empty rows
    EXPECT_EQ(shown.RowCount(), 0);
    EXPECT_EQ(owner.RowCount(), 2);
    // Off on the owner: the owner keeps its rows, the others lose them.
    ASSERT_EQ(owner.ShareData(shown), 1);
    EXPECT_EQ(shown.RowCount(), 2);
    EXPECT_EQ(owner.ShareDataOff(), 1);
    EXPECT_EQ(shown.RowCount(), 0);
    EXPECT_EQ(owner.RowCount(), 2);
    owner.InsertRow(0);
    EXPECT_EQ(shown.RowCount(), 0);
    dw_store other;
    ASSERT_EQ(other.Create(test::column_values_syntax("long")), 1);
    EXPECT_EQ(owner.ShareData(other), -1);  // columns differ
}

TEST(dw_store, get_child_gives_the_drop_down_definition_of_a_column) {
    dw_store store;
    ASSERT_EQ(store.Create("release 9; table(column=(type=char(50) name=kind dbname=\"kind\") ) "
                           "column(band=detail id=1 name=kind dddw.name=dw_lib_dump_objects "
                           "dddw.displaycolumn=objectname dddw.datacolumn=objecttype )"),
              1);
    dw_store* child = nullptr;
    ASSERT_EQ(store.GetChild("kind", child), 1);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->column_count(), 16);
    dw_store* again = nullptr;
    EXPECT_EQ(store.GetChild("KIND", again), 1);
    EXPECT_EQ(again, child);
    EXPECT_EQ(s(store.Describe("kind.edit.style")), "dddw");
    // Rows come from a store that shares its data with the child.
    dw_store data;
    ASSERT_EQ(data.SetDataObject("dw_lib_dump_objects"), 1);
    data.InsertRow(0);
    data.SetItem(1, "objectname", QString("w_main"));
    ASSERT_EQ(data.ShareData(*child), 1);
    EXPECT_EQ(s(child->GetItemString(1, "objectname")), "w_main");
    dw_store* none = nullptr;
    EXPECT_EQ(store.GetChild("nosuch", none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST(dw_store, filtered_rows_of_a_scratch_store_are_appended_column_by_column) {
    // The object search: a scratch store on the entry list, filtered by name,
    // appends its rows to the result list one column block at a time.
    dw_store scratch, result;
    ASSERT_EQ(scratch.SetDataObject("dw_lib_dump_objects"), 1);
    ASSERT_EQ(result.SetDataObject("dw_lib_find_objects"), 1);
    result.InsertRow(0);
    result.SetItem(1, "objectname", QString("earlier"));
    std::vector<std::vector<dw_value>> rows;
    for (const QString& name : QStringList{"w_main", "f_go", "w_about"})
        rows.push_back({QString("PB9"), QString("window"), QString("8"), QString("Window"), name,
                        int64_t(0), dw_value(), dw_value(), dw_value(), dw_value(), int64_t(1),
                        int64_t(10), int64_t(512), QString("00000200"), int64_t(9),
                        QString("/lib/a.pbl")});
    ASSERT_EQ(scratch.assign_rows(rows), 3);
    ASSERT_EQ(scratch.SetFilter(QString("objectname like 'w%'")), 1);
    ASSERT_EQ(scratch.Filter(), 1);
    const int32_t n = scratch.RowCount();
    ASSERT_EQ(n, 2);
    const int32_t first = result.InsertRow(0);
    const int32_t last = result.InsertRow(0);
    ASSERT_EQ(last - first, n - 1);
    for (int c = 1; c <= 15; ++c) {
        const QString name = scratch.definition().columns[c - 1].name;
        EXPECT_EQ(result.set_column_values(name, first, scratch.column_values(name, 1, n)), 1) << c;
    }
    EXPECT_EQ(column_texts(result, "objectname"), (QStringList{"earlier", "w_main", "w_about"}));
    EXPECT_EQ(s(result.GetItemString(3, "objecttype")), "8");
    EXPECT_TRUE(dw_is_null(result.GetItem(3, "filename")));
    EXPECT_EQ(scratch.FilteredCount(), 1);  // the store keeps what its filter holds back
}

TEST(dw_store, column_copies_between_stores_write_what_the_value_blocks_write) {
    // A column copied cell to cell from another store (or from the store
    // itself) leaves the rows and signals a read of values and a write of
    // them leave: nulls overwrite values, rows past the end are appended, the
    // source range is clipped, and columns of other types are converted.
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9));
    const auto source_rows = [&](dw_store& store) {
        small_list(store);
        ASSERT_EQ(
            store.assign_rows({{QString("a"), int64_t(1), t, QString("1"), int64_t(7)},
                               {dw_value(), dw_value(), dw_value(), dw_value(), dw_value()},
                               {QString("c"), int64_t(3), t.addDays(1), QString("2"), int64_t(9)}}),
            3);
    };
    const auto target_rows = [&](dw_store& store) {
        small_list(store);
        ASSERT_EQ(store.assign_rows({{QString("x"), int64_t(10), t, QString("2"), int64_t(1)},
                                     {QString("y"), int64_t(20), t, QString("2"), int64_t(2)}}),
                  2);
    };
    struct Case {
        const char* what;
        QString column;
        int32_t first;
        QString from_column;
        int32_t from_first, from_last;
        bool same_store;
    };
    const Case cases[] = {
        {"text over values, null included, one appended", "name", 1, "name", 1, 3, false},
        {"numbers past the end", "size", 2, "size", 1, 3, false},
        {"date-times", "changed", 1, "changed", 1, 3, false},
        {"unsigned numbers, clipped range", "hidden", 1, "hidden", 0, 9, false},
        {"one row only", "kind", 2, "kind", 3, 3, false},
        {"an empty range", "name", 1, "name", 3, 2, false},
        {"numbers into text", "name", 1, "size", 1, 3, false},
        {"text into numbers", "size", 1, "kind", 1, 3, false},
        {"within one store, appended", "name", 2, "name", 1, 2, true},
        {"an unknown column", "nosuch", 1, "name", 1, 3, false},
        {"a first row past the end", "name", 4, "name", 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dw_store source, by_copy, by_values;
        source_rows(source);
        target_rows(by_copy);
        target_rows(by_values);
        QSignalSpy copy_items(&by_copy, &dw_store::item_changed);
        QSignalSpy copy_inserted(&by_copy, &dw_store::rows_inserted);
        QSignalSpy value_items(&by_values, &dw_store::item_changed);
        QSignalSpy value_inserted(&by_values, &dw_store::rows_inserted);
        const dw_store& from_copy = c.same_store ? by_copy : source;
        const dw_store& from_values = c.same_store ? by_values : source;
        const int32_t copied = by_copy.copy_column_values(c.column, c.first, from_copy,
                                                          c.from_column, c.from_first, c.from_last);
        const int32_t written = by_values.set_column_values(
            c.column, c.first, from_values.column_values(c.from_column, c.from_first, c.from_last));
        EXPECT_EQ(copied, written);
        ASSERT_EQ(by_copy.RowCount(), by_values.RowCount());
        for (int32_t r = 1; r <= by_copy.RowCount(); ++r)
            for (int col = 1; col <= by_copy.column_count(); ++col) {
                const dw_value a = by_copy.GetItem(r, col), b = by_values.GetItem(r, col);
                EXPECT_TRUE(dw_is_null(a) ? dw_is_null(b) : dw_equal(a, b))
                    << "row " << r << " column " << col;
            }
        EXPECT_EQ(copy_items.size(), value_items.size());
        EXPECT_EQ(copy_inserted.size(), value_inserted.size());
    }

    // The same rows spelled out, for the plain case: the second source row
    // is null in every column and overwrites "y".
    dw_store source, target;
    source_rows(source);
    target_rows(target);
    ASSERT_EQ(target.copy_column_values("name", 1, source, "name", 1, 3), 1);
    EXPECT_EQ(column_texts(target, "name"), (QStringList{"a", "", "c"}));
    EXPECT_TRUE(dw_is_null(target.GetItem(2, "name")));
    EXPECT_TRUE(dw_is_null(target.GetItem(3, "size")));  // appended with the rest null
    EXPECT_EQ(target.GetItemNumber(2, "size"), 20);
}

TEST(dw_store, column_copies_between_stores_sharing_rows_read_every_cell_before_writing) {
    // Two stores that share rows hold one set of cells: a copy from one into
    // the other gives the values the source range held before the copy, as a
    // copy within one store does, whichever way the ranges overlap.
    struct Case {
        const char* what;
        bool into_owner;  // the copy goes into the store whose rows the other shares
        int32_t first, from_first, from_last;
        QStringList names;
        QList<int> sizes;
    };
    const Case cases[] = {
        {"down by one, one appended", false, 2, 1, 3, {"a", "a", "b", "c"}, {1, 1, 2, 3}},
        {"down by two, into the owner", true, 3, 1, 2, {"a", "b", "a", "b"}, {1, 2, 1, 2}},
        {"up by one", false, 1, 2, 3, {"b", "c", "c"}, {2, 3, 3}},
        {"onto itself", true, 1, 1, 3, {"a", "b", "c"}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dw_store owner, sharer;
        small_list(owner);
        small_list(sharer);
        fill(owner, {{"a", 1}, {"b", 2}, {"c", 3}});
        ASSERT_EQ(owner.ShareData(sharer), 1);
        dw_store& target = c.into_owner ? owner : sharer;
        const dw_store& from = c.into_owner ? sharer : owner;
        for (const QString& column : QStringList{"name", "size"})
            ASSERT_EQ(
                target.copy_column_values(column, c.first, from, column, c.from_first, c.from_last),
                1);
        for (const dw_store* store : {&owner, &sharer}) {
            EXPECT_EQ(column_texts(*store, "name"), c.names);
            QList<int> sizes;
            for (int32_t r = 1; r <= store->RowCount(); ++r)
                sizes << int(store->GetItemNumber(r, "size"));
            EXPECT_EQ(sizes, c.sizes);
        }
    }
}

TEST(dw_store, rows_inserted_one_at_a_time_start_null_after_any_earlier_rows) {
    // Rows inserted one by one, after rows that were there and after a
    // refill of the list, hold nothing until a value is set.
    dw_store store;
    small_list(store);
    const auto all_null = [&](int32_t row) {
        for (int col = 1; col <= store.column_count(); ++col)
            if (!dw_is_null(store.GetItem(row, col)))
                return false;
        return true;
    };
    for (int32_t i = 1; i <= 300; ++i) {
        ASSERT_EQ(store.InsertRow(0), i);
        ASSERT_TRUE(all_null(i)) << i;
        ASSERT_EQ(store.SetItem(i, "name", QString::number(i)), 1);
        ASSERT_EQ(store.SetItem(i, "size", dw_value(int64_t(i))), 1);
    }
    EXPECT_EQ(s(store.GetItemString(300, "name")), "300");
    EXPECT_EQ(store.GetItemNumber(17, "size"), 17);
    fill(store, {{"a", 1}, {"b", 2}});  // refilled, keeping the memory
    for (int32_t i = 3; i <= 40; ++i) {
        ASSERT_EQ(store.InsertRow(0), i);
        ASSERT_TRUE(all_null(i)) << i;
        ASSERT_EQ(store.SetItem(i, "name", QString("n")), 1);
    }
    ASSERT_EQ(store.DeleteRow(1), 1);
    ASSERT_EQ(store.RowsDiscard(1, 1, dw_buffer::deleted), 1);
    ASSERT_EQ(store.InsertRow(1), 1);  // the freed row again
    EXPECT_TRUE(all_null(1));
    store.Reset();
    ASSERT_EQ(store.InsertRow(0), 1);
    EXPECT_TRUE(all_null(1));
    EXPECT_EQ(column_texts(store, "name"), QStringList{""});
}

TEST(dw_store, text_sort_orders_letters_past_the_basic_plane_and_nul_as_the_value_order) {
    // Texts in the order the value order gives them: letter case folded per
    // character (a letter past the basic plane folds as one), and then, with
    // the folded texts equal, a text before the longer text it starts.
    const QString deseret_big = QString::fromUcs4(U"\U00010400");    // folds to the next
    const QString deseret_small = QString::fromUcs4(U"\U00010428");  // one
    const QChar nul(u'\0');
    struct Case {
        const char* what;
        QStringList ascending;
    };
    const Case cases[] = {
        {"a text before itself with a NUL added", {QString("a"), QString("a") + nul}},
        {"folded equal and shorter before a capital with a NUL",
         {QString("a"), QString("A") + nul, QString("a") + nul + nul}},
        {"NUL before every other unit", {QString(nul), QString(nul) + "a", "A", "b"}},
        {"a NUL past the eighth unit",
         {"abcdefgh", QString("ABCDEFGH") + nul, QString("abcdefgh") + nul + "a"}},
        {"letters past the plane fold as one character",
         {deseret_small + "a", deseret_big + "b", deseret_small + "c"}},
        {"the capital first among equal folded texts",
         {deseret_big, deseret_small, deseret_big + nul}},
        {"a character past the plane after the plane's last units",
         // A lone leading surrogate, then U+FF41 and U+FFFD: both order below
         // the folded letter U+10428 that follows the same leading unit.
         {QString(QChar(0xD801)) + QChar(0xFF21), QString(QChar(0xD801)) + QChar(0xFFFD),
          deseret_big + "x"}},
        {"folded in the basic plane: Kelvin sign and long s",
         {QString(QChar(0x212A)) + "a", "kB", QString(QChar(0x017F)) + "a", "Sb"}},
    };
    for (const Case& c : cases) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (descending ? ", descending" : ""));
            dw_store store;
            small_list(store);
            std::vector<std::vector<dw_value>> rows;
            // Entered in the opposite order.
            for (qsizetype i = c.ascending.size() - 1; i >= 0; --i)
                rows.push_back({dw_value(c.ascending[i]), int64_t(i)});
            ASSERT_EQ(store.assign_rows(rows), int32_t(rows.size()));
            ASSERT_EQ(store.SetSort(descending ? "name D" : "name A"), 1);
            ASSERT_EQ(store.Sort(), 1);
            QStringList expected = c.ascending;
            if (descending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(column_texts(store, "name"), expected);
        }
    }
}

TEST(dw_store, text_sort_orders_random_lists_as_the_value_order) {
    // Many small lists over letters past the basic plane, NUL, letters that
    // fold in the basic plane and a lone surrogate, each sorted by the text
    // alone and after a number, against a stable sort by dw_compare.
    const QString alphabet = QStringLiteral("aAbB") + QChar(u'\0') + QChar(0x212A) + u'k' +
                             QChar(0x017F) + u'S' + QChar(0xFF21) + QChar(0xD801) +
                             QString::fromUcs4(U"\U00010400\U00010428\U0001D400\U00010401");
    std::vector<QString> letters;
    for (qsizetype i = 0; i < alphabet.size(); ++i) {
        const qsizetype n = alphabet[i].isHighSurrogate() && i + 1 < alphabet.size() &&
                                    alphabet[i + 1].isLowSurrogate()
                                ? 2
                                : 1;
        letters.push_back(alphabet.mid(i, n));
        i += n - 1;
    }
    std::mt19937 rng(15);
    const QStringList orders = {"name A", "name D", "size A, name D", "name A, size D"};
    for (int list = 0; list < 300; ++list) {
        std::vector<std::vector<dw_value>> rows;
        const int n = 2 + int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            QString text;
            for (int k = int(rng() % 11); k > 0; --k)
                text += letters[rng() % letters.size()];
            // name, size, changed, kind, hidden: the row's place before the sort
            rows.push_back({rng() % 16 == 0 ? dw_value() : dw_value(text), int64_t(rng() % 3),
                            dw_value(), dw_value(), int64_t(i)});
        }
        for (const QString& criteria : orders) {
            SCOPED_TRACE(s(criteria) + ", list " + std::to_string(list));
            dw_store store;
            small_list(store);
            ASSERT_EQ(store.assign_rows(rows), n);
            ASSERT_EQ(store.SetSort(criteria), 1);
            ASSERT_EQ(store.Sort(), 1);
            std::vector<std::vector<dw_value>> expected = rows;
            const auto by = [](int column, bool descending) {
                return [=](const std::vector<dw_value>& a, const std::vector<dw_value>& b) {
                    const int c = dw_compare(a[size_t(column)], b[size_t(column)]);
                    return descending ? c > 0 : c < 0;
                };
            };
            // Stable sorts from the last key to the first give the order of
            // all keys with ties in the rows' order.
            if (criteria == u"name A" || criteria == u"name D") {
                std::stable_sort(expected.begin(), expected.end(), by(0, criteria == u"name D"));
            } else if (criteria == u"size A, name D") {
                std::stable_sort(expected.begin(), expected.end(), by(0, true));
                std::stable_sort(expected.begin(), expected.end(), by(1, false));
            } else {
                std::stable_sort(expected.begin(), expected.end(), by(1, true));
                std::stable_sort(expected.begin(), expected.end(), by(0, false));
            }
            std::vector<int64_t> places, expected_places;
            for (int32_t r = 1; r <= store.RowCount(); ++r)
                places.push_back(int64_t(store.GetItemNumber(r, "hidden")));
            for (const auto& row : expected)
                expected_places.push_back(std::get<int64_t>(row[4]));
            ASSERT_EQ(places, expected_places);
        }
    }
}

TEST(dw_store, text_sort_agrees_with_the_value_order_for_any_mix_of_case_and_length) {
    dw_store store;
    small_list(store);
    std::mt19937 rng(3);
    const QString alphabet = "aAbB_1zZ";
    std::vector<std::vector<dw_value>> rows;
    for (int i = 0; i < 2000; ++i) {
        QString text;
        for (int k = int(rng() % 9); k > 0; --k)
            text += alphabet[rng() % alphabet.size()];
        rows.push_back({i % 50 == 0 ? dw_value() : dw_value(text), int64_t(rng() % 5)});
    }
    ASSERT_EQ(store.assign_rows(rows), 2000);
    for (const QString& criteria : QStringList{"name A", "name D", "size A, name D"}) {
        SCOPED_TRACE(s(criteria));
        ASSERT_EQ(store.SetSort(criteria), 1);
        ASSERT_EQ(store.Sort(), 1);
        for (int32_t r = 2; r <= store.RowCount(); ++r) {
            const int by_size = dw_compare(store.GetItem(r - 1, "size"), store.GetItem(r, "size"));
            const int by_name = dw_compare(store.GetItem(r - 1, "name"), store.GetItem(r, "name"));
            if (criteria == u"name A")
                ASSERT_LE(by_name, 0) << r;
            else if (criteria == u"name D")
                ASSERT_GE(by_name, 0) << r;
            else
                ASSERT_TRUE(by_size < 0 || (by_size == 0 && by_name >= 0)) << r;
        }
    }
}
