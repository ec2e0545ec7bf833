// What the list shows for a cell, as the store gives it to the screen, the
// page and the accessibility interface alike.
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>

using namespace tarnvik;

TEST(dw_store_shown_text, code_tables_and_drop_downs_show_display_values) {
    dw_store store;
    QString error;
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
    ASSERT_EQ(store.assign_rows({{QString("8"), QString("b"), int64_t(12345), QString("x")},
                                 {QString("4"), QString("zz"), int64_t(7), QString("y")},
                                 {QString("99"), QString("a"), int64_t(0), QString("")}}),
              3);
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
