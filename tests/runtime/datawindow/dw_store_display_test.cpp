// What the list shows for a cell, as the store gives it to the screen, the
// page and the accessibility interface alike.
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace tarnvik;

// One list with a column for each way a cell gets its text: a code table, a drop-down with a child
// store, a display format and the plain value, with a text object beside them.
TEST(dw_store_shown_text, code_tables_and_drop_downs_show_display_values) {
    dw_store store;
    QString error;
    // In `values` a `~t` parts the shown text from the stored one and a slash ends each pair, so
    // "8" is shown as Window. The drop-down names a definition for its child and two of its
    // columns: the one to match and the one to show.
    ASSERT_EQ(store.Create(R"(release 9;
datawindow(units=0 processing=0 )
detail(height=80 )
table(column=(type=char(10) name=kind dbname="kind" values="Window~t8/Menu~t4/" )
 column=(type=char(10) name=pick dbname="pick" )
 column=(type=long name=size dbname="size" )
 column=(type=char(10) name=plain dbname="plain" ) )
column(band=detail id=1 x="0" y="0" height="64" width="300" name=kind edit.codetable=yes )
column(band=detail id=2 x="320" y="0" height="64" width="300" name=pick dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value )
column(band=detail id=3 x="640" y="0" height="64" width="300" name=size format="#,##0" )
column(band=detail id=4 x="960" y="0" height="64" width="300" name=plain )
text(band=detail x="1280" y="0" height="64" width="300" text="Label" name=label_t )
)",
                           &error),
              1)
        << error.toStdString();
    // Each row holds its values in the order of the table's columns. The third has a code that the
    // table lacks, and the second a pick that no child row will hold.
    ASSERT_EQ(store.assign_rows({{QString("8"), QString("b"), int64_t(12345), QString("x")},
                                 {QString("4"), QString("zz"), int64_t(7), QString("y")},
                                 {QString("99"), QString("a"), int64_t(0), QString("")}}),
              3);
    // The rows go into the child that the list itself owns, reached through the column's name.
    // Rows put into a separate store of the same definition would not be seen by the list.
    dw_store* child = nullptr;
    ASSERT_EQ(store.GetChild("pick", child), 1);
    ASSERT_EQ(
        child->assign_rows({{QString("a"), QString("Apple")}, {QString("b"), QString("Banana")}}),
        2);

    struct Case {
        int32_t row;
        const char* object;
        const char* shown;
    };
    // A lookup that finds nothing falls back to the value, as "99" and "zz" do, while an object
    // the list does not have gives an empty text.
    const Case cases[] = {
        {1, "kind", "Window"},                           // the code table's display value of "8"
        {2, "kind", "Menu"},   {3, "kind", "99"},        // a value not in the table shows as it is
        {1, "pick", "Banana"},                           // the child row whose c_value is "b"
        {3, "pick", "Apple"},  {2, "pick", "zz"},        // no child row holds it: the value itself
        {1, "size", "12,345"},                           // the display format applies
        {1, "plain", "x"},     {2, "label_t", "Label"},  // a text object's text
        {1, "nosuch", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " row " + std::to_string(c.row));
        EXPECT_EQ(store.shown_text(c.row, QString::fromLatin1(c.object)).toStdString(), c.shown);
    }
}

namespace {

// A list whose one column shows a drop-down from another definition, and a
// store of the child's definition to copy rows from or share them with.
struct dropdown_list {
    // The list has a single column, so each shown text depends on the child's rows alone.
    static constexpr const char* syntax = R"(release 9;
datawindow(units=0 processing=0 )
detail(height=80 )
table(column=(type=char(10) name=pick dbname="pick" ) )
column(band=detail id=1 x="0" y="0" height="64" width="300" name=pick dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value )
)";

    // `list` owns the child and `other` stands apart, with the same columns and its own rows,
    // until a case copies or shares them.
    dw_store list;
    dw_store other;

    // `fill` must come first, since the child exists through the list's definition. The value b is
    // in the child twice on purpose: which of the two is shown tells which row comes first.
    dropdown_list() {
        fill();
        EXPECT_EQ(child().assign_rows({{QString("a"), QString("Apple")},
                                       {QString("b"), QString("Banana")},
                                       {QString("c"), QString("Cherry")},
                                       {QString("b"), QString("Bilberry")}}),
                  4);
        EXPECT_EQ(other.SetDataObject("dw_columnvalues"), 1);
    }
    // The six values cover a match (a, b, c), no match (d), null, and a text that is one of the
    // child's display values but none of its data values (Cherry). The last one would show a
    // lookup in the wrong column.
    void fill() {
        EXPECT_EQ(list.Create(QString::fromLatin1(syntax)), 1);
        EXPECT_EQ(list.assign_rows({{QString("a")},
                                    {QString("b")},
                                    {QString("c")},
                                    {QString("d")},
                                    {dw_value()},
                                    {QString("Cherry")}}),
                  6);
    }
    // Asked each time: a new definition of the list makes a new child.
    dw_store& child() {
        dw_store* c = nullptr;
        EXPECT_EQ(list.GetChild("pick", c), 1);
        // The fallback keeps the reference valid after a failed expectation, so the test can go on
        // to report it.
        return c ? *c : other;
    }
    // Rows count from 1. The texts are asked for afresh on each call, which is what makes a
    // remembered, outdated answer visible.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int32_t r = 1; r <= list.RowCount(); ++r)
            out.push_back(list.shown_text(r, "pick").toStdString());
        return out;
    }
    // A new row of the child (at `before`, 0: at the end) holding `data`
    // (null when empty) and `display`.
    void insert(dw_store& s, int32_t before, const char* data, const char* display) {
        // `InsertRow` answers the number of the new row, which the calls below need because 0 as a
        // position does not tell it. Until the items are set the row holds nulls.
        const int32_t r = s.InsertRow(before);
        ASSERT_GT(r, 0);
        // Skipping the call leaves the data null, which is not the same as setting an empty text.
        if (*data) {
            ASSERT_EQ(s.SetItem(r, "c_value", QString::fromUtf8(data)), 1);
        }
        ASSERT_EQ(s.SetItem(r, "c_displayvalue", QString::fromUtf8(display)), 1);
    }
};

}  // namespace

// Each case shows the list, changes the child (or the store it shares rows
// with) and reads the shown texts again: a drop-down never shows what the
// child held before a change. The list's values are a, b, c, d, null and
// Cherry; the child's rows a Apple, b Banana, c Cherry, b Bilberry. A value
// shows the display value of the first child row in the child's order whose
// data text equals the value's, else the value itself.
TEST(dw_store_shown_text, drop_downs_follow_every_change_of_the_child) {
    using shown = std::vector<std::string>;
    // b shows Banana and not Bilberry because Banana's row comes first. The null value finds no
    // row and shows as an empty text.
    const shown before = {"Apple", "Banana", "Cherry", "d", "", "Cherry"};
    // One change and the texts expected right after it. The steps of a case build on each other,
    // so each expectation takes in all the earlier steps.
    struct step {
        std::function<void(dropdown_list&)> change;
        shown after;
    };
    struct Case {
        const char* what;
        std::vector<step> steps;
    };
    // Each case takes another way by which a child's rows, their order or their source can change.
    // A new way to change rows in the store belongs here too, as a lookup that misses it would go
    // on showing old texts.
    const Case cases[] = {
        {"SetItem of a data value: the other b row is the first b now, d matches",
         {{[](auto& l) { ASSERT_EQ(l.child().SetItem(2, "c_value", QString("d")), 1); },
           {"Apple", "Bilberry", "Cherry", "Banana", "", "Cherry"}}}},
        {"SetItem of a display value",
         {{[](auto& l) {
               // The data values stay as they are, so the same row still matches a and only its
               // text is new.
               ASSERT_EQ(l.child().SetItem(1, "c_displayvalue", QString("Apricot")), 1);
           },
           {"Apricot", "Banana", "Cherry", "d", "", "Cherry"}}}},
        {"InsertRow and SetItem: a row before the first b wins; a row at the end matches d",
         {{[](auto& l) { l.insert(l.child(), 1, "b", "Blueberry"); },
           {"Apple", "Blueberry", "Cherry", "d", "", "Cherry"}},
          {[](auto& l) { l.insert(l.child(), 0, "d", "Date"); },
           {"Apple", "Blueberry", "Cherry", "Date", "", "Cherry"}}}},
        {"a null value matches a child row with null data, as their texts are equal",
         {{[](auto& l) { l.insert(l.child(), 0, "", "(none)"); },
           {"Apple", "Banana", "Cherry", "d", "(none)", "Cherry"}}}},
        {"DeleteRow",
         {{[](auto& l) { ASSERT_EQ(l.child().DeleteRow(1), 1); },
           {"a", "Banana", "Cherry", "d", "", "Cherry"}},
          {[](auto& l) { ASSERT_EQ(l.child().DeleteRow(1), 1); },
           {"a", "Bilberry", "Cherry", "d", "", "Cherry"}}}},
        {"RowsDiscard",
         {{[](auto& l) { ASSERT_EQ(l.child().RowsDiscard(1, 2, dw_buffer::primary), 1); },
           {"a", "Bilberry", "Cherry", "d", "", "Cherry"}}}},
        {"Reset",
         {{[](auto& l) { ASSERT_EQ(l.child().Reset(), 1); }, {"a", "b", "c", "d", "", "Cherry"}}}},
        {"assign_records: the first of two d rows wins",
         {{[](auto& l) {
               // The records replace the child's rows, so b and c find nothing any more and show
               // themselves. Of the two rows for d, Date comes before Dill.
               const std::vector<std::pair<QString, QString>> records = {
                   {"d", "Date"}, {"a", "Avocado"}, {"d", "Dill"}};
               ASSERT_EQ(l.child().assign_records(records), 3);
           },
           {"Avocado", "b", "c", "Date", "", "Cherry"}}}},
        {"ImportString appends: a new c row comes after the old one",
         {{[](auto& l) { ASSERT_EQ(l.child().ImportString("c\tCitron\r\nd\tDate\r\n"), 2); },
           {"Apple", "Banana", "Cherry", "Date", "", "Cherry"}}}},
        {"set_column_values changes rows and appends one with null data",
         {{[](auto& l) {
               // Writing starts at row 3: c becomes Citron, the second b Blackberry, and a fifth
               // row is added for Extra. Banana still stands before Blackberry, so b is unchanged,
               // and the null list value now matches the added row's null data.
               ASSERT_EQ(l.child().set_column_values(
                             "c_displayvalue", 3,
                             {QString("Citron"), QString("Blackberry"), QString("Extra")}),
                         1);
           },
           {"Apple", "Banana", "Citron", "d", "Extra", "Cherry"}}}},
        {"Sort: the first row in the new order wins",
         {{[](auto& l) {
               // Descending order is Cherry, Bilberry, Banana, Apple, so the first b is now
               // Bilberry. No value has changed here, just the order.
               ASSERT_EQ(l.child().SetSort("c_displayvalue D"), 1);
               ASSERT_EQ(l.child().Sort(), 1);
           },
           {"Apple", "Bilberry", "Cherry", "d", "", "Cherry"}},
          {[](auto& l) {
               // Ascending order puts Banana back before Bilberry.
               ASSERT_EQ(l.child().SetSort("c_displayvalue A"), 1);
               ASSERT_EQ(l.child().Sort(), 1);
           },
           {"Apple", "Banana", "Cherry", "d", "", "Cherry"}}}},
        {"Filter: filtered-out rows match nothing until the filter is lifted",
         {{[](auto& l) {
               // The filter leaves Cherry and Bilberry. a has lost its row, and b falls to its
               // second one.
               ASSERT_EQ(l.child().SetFilter("c_value <> 'a' and c_displayvalue <> 'Banana'"), 1);
               ASSERT_EQ(l.child().Filter(), 1);
           },
           {"a", "Bilberry", "Cherry", "d", "", "Cherry"}},
          {[](auto& l) {
               // An empty filter text lifts the condition, and `Filter` has to run again to bring
               // the rows back. b shows Banana afterwards, so the returning row stands ahead of
               // Bilberry and not behind it.
               ASSERT_EQ(l.child().SetFilter(""), 1);
               ASSERT_EQ(l.child().Filter(), 1);
           },
           before}}},
        {"RowsCopy into the child before its first row",
         {{[](auto& l) {
               // Date and Boysenberry are rows of `other` at first and have no effect on the list.
               ASSERT_EQ(l.other.assign_rows({{QString("d"), QString("Date")},
                                              {QString("b"), QString("Boysenberry")}}),
                         2);
               // Both rows go in before the child's row 1, so Boysenberry comes ahead of Banana,
               // and d gets a match for the first time.
               ASSERT_EQ(
                   l.other.RowsCopy(1, 2, dw_buffer::primary, l.child(), 1, dw_buffer::primary), 1);
           },
           {"Apple", "Boysenberry", "Cherry", "Date", "", "Cherry"}}}},
        {"ShareData into the child, changes through the store that owns the rows, "
         "ShareDataOff of that store",
         {{[](auto& l) {
               // Neither store row has b or c, so these two will fall back to their own values
               // once the rows are shared.
               ASSERT_EQ(l.other.assign_rows(
                             {{QString("a"), QString("Acorn")}, {QString("d"), QString("Date")}}),
                         2);
               // Sharing puts the rows of `other` in place of the child's own. From here on the
               // steps change `other` and never the child, and the list has to notice all the
               // same.
               ASSERT_EQ(l.other.ShareData(l.child()), 1);
           },
           {"Acorn", "b", "c", "Date", "", "Cherry"}},
          {[](auto& l) { ASSERT_EQ(l.other.SetItem(1, "c_displayvalue", QString("Almond")), 1); },
           {"Almond", "b", "c", "Date", "", "Cherry"}},
          {[](auto& l) { l.insert(l.other, 0, "b", "Beech"); },
           {"Almond", "Beech", "c", "Date", "", "Cherry"}},
          {[](auto& l) { ASSERT_EQ(l.other.DeleteRow(1), 1); },
           {"a", "Beech", "c", "Date", "", "Cherry"}},
          {[](auto& l) {
               // A filter set on the owner applies to the child too: with Date filtered out, d
               // shows itself.
               ASSERT_EQ(l.other.SetFilter("c_value <> 'd'"), 1);
               ASSERT_EQ(l.other.Filter(), 1);
           },
           {"a", "Beech", "c", "d", "", "Cherry"}},
          {[](auto& l) {
               ASSERT_EQ(l.other.SetFilter(""), 1);
               ASSERT_EQ(l.other.Filter(), 1);
               // After the filter is lifted the rows are Date and Beech, and Birch is added at the
               // end. Ascending order gives Beech, Birch, Date, so b keeps Beech.
               ASSERT_EQ(l.other.ImportString("b\tBirch\r\n"), 1);
               ASSERT_EQ(l.other.SetSort("c_displayvalue A"), 1);
               ASSERT_EQ(l.other.Sort(), 1);
           },
           {"a", "Beech", "c", "Date", "", "Cherry"}},
          {[](auto& l) {
               // The descending order turns the two b rows round: Date, Birch, Beech.
               ASSERT_EQ(l.other.SetSort("c_displayvalue D"), 1);
               ASSERT_EQ(l.other.Sort(), 1);
           },
           {"a", "Birch", "c", "Date", "", "Cherry"}},
          {[](auto& l) {
               // Replacing the owner's rows replaces what the child shows. The two steps after
               // this one end the sharing, which leaves the child empty, and then set the owner's
               // row to a: the list must not pick up Clementine from it.
               ASSERT_EQ(l.other.assign_rows({{QString("c"), QString("Clementine")}}), 1);
           },
           {"a", "b", "Clementine", "d", "", "Cherry"}},
          {[](auto& l) { ASSERT_EQ(l.other.ShareDataOff(), 1); },
           {"a", "b", "c", "d", "", "Cherry"}},
          {[](auto& l) { ASSERT_EQ(l.other.SetItem(1, "c_value", QString("a")), 1); },
           {"a", "b", "c", "d", "", "Cherry"}}}},
        {"ShareDataOff of the child",
         {{[](auto& l) {
               // The same sharing, ended from the other side. The child does not get its four
               // former rows back; it is left with none.
               ASSERT_EQ(l.other.assign_rows({{QString("d"), QString("Date")}}), 1);
               ASSERT_EQ(l.other.ShareData(l.child()), 1);
           },
           {"a", "b", "c", "Date", "", "Cherry"}},
          {[](auto& l) { ASSERT_EQ(l.child().ShareDataOff(), 1); },
           {"a", "b", "c", "d", "", "Cherry"}}}},
        {"the list's drop-down reads other columns of the child",
         {{[](auto& l) {
               // With the columns swapped, the value Cherry matches a display text and shows c,
               // while a, b and c match nothing and show themselves. The child's rows are
               // untouched, so the change in the list's own definition has to renew the lookup.
               ASSERT_EQ(l.list.Modify("pick.dddw.datacolumn=c_displayvalue "
                                       "pick.dddw.displaycolumn=c_value"),
                         QString());
           },
           {"a", "b", "c", "d", "", "c"}}}},
        {"the child takes its definition again: no rows",
         {{[](auto& l) { ASSERT_EQ(l.child().SetDataObject("dw_columnvalues"), 1); },
           {"a", "b", "c", "d", "", "Cherry"}}}},
        {"the list takes its definition again: a new, empty child",
         {{[](auto& l) { l.fill(); }, {"a", "b", "c", "d", "", "Cherry"}},
          {[](auto& l) { l.insert(l.child(), 0, "a", "Avocado"); },
           {"Avocado", "b", "c", "d", "", "Cherry"}}}},
    };
    // Each case gets a new list, so no rows, sort order or sharing carry over from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dropdown_list l;
        // This reading is more than a check of the start: it makes the list look up the child's
        // rows once, so that anything remembered from it could turn out stale after the change.
        ASSERT_EQ(l.shown(), before);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            c.steps[i].change(l);
            // An `ASSERT` inside a step returns from that lambda alone. Without this line the loop
            // would go on with a list in an unknown state.
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            EXPECT_EQ(l.shown(), c.steps[i].after);
        }
    }
}

// Whoever listens to the child hears of a change only once the drop-down
// shows it, even when listening from before the list first showed the child.
TEST(dw_store_shown_text, listeners_of_the_child_read_what_it_holds_now) {
    dropdown_list l;
    std::vector<std::vector<std::string>> heard;
    // The listener reads the whole list from within the signal, at the moment when an outdated
    // lookup would still be visible.
    const auto listen = [&] { heard.push_back(l.shown()); };
    // These connections come before the first `shown()`, so they are older than any that the list
    // might make when it first looks at the child. Listeners called in order of connection would
    // then run ahead of it.
    QObject::connect(&l.child(), &dw_store::item_changed, listen);
    QObject::connect(&l.child(), &dw_store::rows_reset, listen);
    ASSERT_EQ(l.shown(),
              std::vector<std::string>({"Apple", "Banana", "Cherry", "d", "", "Cherry"}));
    // Apple's row moves from a to d, so a shows itself and d shows Apple.
    ASSERT_EQ(l.child().SetItem(1, "c_value", QString("d")), 1);
    ASSERT_EQ(l.child().SetSort("c_displayvalue D"), 1);
    ASSERT_EQ(l.child().Sort(), 1);
    // Two entries, one for `SetItem` and one for `Sort`; setting the sort order alone is not
    // heard. The lists are compared whole, so an extra signal fails the test as well as a wrong
    // text.
    const std::vector<std::vector<std::string>> expected = {
        {"a", "Banana", "Cherry", "Apple", "", "Cherry"},
        {"a", "Bilberry", "Cherry", "Apple", "", "Cherry"},
    };
    EXPECT_EQ(heard, expected);
}

TEST(dw_store_shown_text, listeners_of_a_store_sharing_rows_into_the_child_read_them_anew) {
    // The owner list shares its rows into the drop-down, as the block list's
    // owner names are; its listeners hear of a change before the child does
    // and must already read the new texts.
    dropdown_list l;
    ASSERT_EQ(
        l.other.assign_rows({{QString("a"), QString("Apple")}, {QString("b"), QString("Banana")}}),
        2);
    // After this the child has the two rows of `other`, so c and d have no match.
    ASSERT_EQ(l.other.ShareData(l.child()), 1);
    ASSERT_EQ(l.shown(), std::vector<std::string>({"Apple", "Banana", "c", "d", "", "Cherry"}));
    std::vector<std::vector<std::string>> heard;
    const auto listen = [&] { heard.push_back(l.shown()); };
    // The listeners sit on the store that owns the rows, not on the child. A lookup renewed by the
    // child's own signals alone would come too late for them.
    QObject::connect(&l.other, &dw_store::item_changed, listen);
    QObject::connect(&l.other, &dw_store::rows_inserted, listen);
    ASSERT_EQ(l.other.SetItem(2, "c_displayvalue", QString("Blueberry")), 1);
    // The answer 3 is the number of the row added at the end. Its data is null and so matches the
    // null list value, but its display text is null too, so that cell stays empty and the second
    // entry below equals the first.
    ASSERT_EQ(l.other.InsertRow(0), 3);
    // c now finds the new row and shows its empty display text. A match with nothing to show does
    // not fall back to the value, unlike no match at all.
    ASSERT_EQ(l.other.SetItem(3, "c_value", QString("c")), 1);
    const std::vector<std::vector<std::string>> expected = {
        {"Apple", "Blueberry", "c", "d", "", "Cherry"},
        {"Apple", "Blueberry", "c", "d", "", "Cherry"},
        {"Apple", "Blueberry", "", "d", "", "Cherry"},  // the new row's display text is null
    };
    EXPECT_EQ(heard, expected);
}

// Looks for the row where each distinct value of an object first appears, over the whole list and
// not just against the row before.
TEST(dw_store_shown_text, the_first_row_of_each_value_of_a_column_and_every_row_of_a_text) {
    dw_store store;
    QString error;
    // The label has no data behind it, which sets it apart from the two columns in the checks
    // below.
    ASSERT_EQ(store.Create(R"(release 9;
datawindow(units=0 processing=0 )
detail(height=80 )
table(column=(type=char(10) name=version dbname="version" )
 column=(type=long name=size dbname="size" ) )
column(band=detail id=1 x="0" y="0" height="64" width="300" name=version )
column(band=detail id=2 x="320" y="0" height="64" width="300" name=size )
text(band=detail x="640" y="0" height="64" width="300" text="Label" name=label_t )
)",
                           &error),
              1)
        << error.toStdString();
    // Values that come back after others, and a number and a text alike.
    ASSERT_EQ(store.assign_rows({{QString("PB 12.5"), int64_t(7)},
                                 {QString("PB 12.5"), int64_t(7)},
                                 {QString("PB 9"), int64_t(8)},
                                 {QString("PB 12.5"), int64_t(7)},
                                 {QString(""), int64_t(8)},
                                 {QString("PB 9"), int64_t(9)}}),
              6);
    // Row 4 repeats the value of row 1 after another came between, and is left out. The empty text
    // in row 5 counts as a value of its own.
    EXPECT_EQ(store.first_row_of_each_value("version"), (std::vector<int32_t>{1, 3, 5}));
    // The numbers 7, 8 and 9 first appear in rows 1, 3 and 6; the 8 in row 5 has been seen before.
    EXPECT_EQ(store.first_row_of_each_value("size"), (std::vector<int32_t>{1, 3, 6}));
    // A text object gives every row although its text is the same in each, while an unknown name
    // gives an empty result.
    EXPECT_EQ(store.first_row_of_each_value("label_t"), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(store.first_row_of_each_value("nosuch").empty());
}
