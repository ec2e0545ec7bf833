// The value-info panel of the object hex view, shown as a user sees it: the
// captions and labels, the empty fields over its one empty row, and the two
// arrow buttons that do nothing when clicked.

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "runtime/datawindow/dw_value.h"
#include "support/settle.h"
#include "views/hexview_valueinfo.h"

namespace tarnvik {

// Reads the panel both through its store and through its child widgets, found by object name, so
// renaming a widget breaks this test even when the screen looks the same. The order matters: the
// checks for nulls and empty fields come before the last step, which puts a value into the row.
TEST(hexview_valueinfo, shows_the_labels_over_one_empty_row_of_nineteen_columns) {
    struct Column {
        const char* name;
        const char* type;
        const char* label;
    };
    // The order counts: an entry's index is its column's place in the store, and its field must
    // stand below that of the entry before. The labels are compared to the letter, colons and
    // capitals included. A column added here also needs the 19 changed in the count and in both
    // loops.
    const Column columns[] = {
        {"sizehex", "char(16)", "Size (HEX)"},
        {"sizelong", "long", "Size (Long)"},
        {"shiftoffsethex", "char(16)", "ShiftOffset (HEX)"},
        {"shiftoffsetlong", "long", "ShiftOffset (LONG)"},
        {"displayoffsethex", "char(16)", "DisplayOffset (HEX)"},
        {"displayoffsetlong", "long", "DisplayOffset (Long)"},
        {"cursoroffsethex", "char(16)", "Cursoroffsethex:"},
        {"cursoroffsetlong", "long", "Cursoroffsetlong:"},
        {"cursorcharacter", "char(4)", "Cursorcharacter:"},
        {"cursorbytehex", "char(4)", "Cursorbytehex:"},
        {"cursorbyteulong", "ulong", "Cursorbyteulong:"},
        {"cursorbytelong", "long", "Cursorbytelong:"},
        {"cursorwordhex", "char(6)", "Cursorwordhex:"},
        {"cursorwordulong", "ulong", "Cursorwordulong:"},
        {"cursorwordlong", "long", "Cursorwordlong:"},
        {"cursordwordhex", "char(16)", "Cursordwordhex:"},
        {"cursordwordulong", "ulong", "Cursordwordulong:"},
        {"cursordwordlong", "long", "Cursordwordlong:"},
        {"cursordworddatetime", "datetime", "Cursordworddatetime:"},
    };
    hexview_valueinfo panel;
    panel.show();
    // isVisible() is true only once the panel is shown, and the positions compared below rest on a
    // finished layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    dw_store& store = panel.store();
    ASSERT_EQ(store.column_count(), 19);
    ASSERT_EQ(store.RowCount(), 1);

    const auto* object_size = panel.findChild<QLabel*>(QStringLiteral("t_objectsize"));
    const auto* offsets = panel.findChild<QLabel*>(QStringLiteral("t_offsets"));
    ASSERT_NE(object_size, nullptr);
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(object_size->text().toStdString(), " Object size");
    EXPECT_EQ(offsets->text().toStdString(), " Offsets");
    EXPECT_TRUE(object_size->isVisible());
    // The offsets' caption stands between the size fields and the others.
    const auto* sizelong = panel.findChild<QLineEdit*>(QStringLiteral("sizelong"));
    const auto* shifthex = panel.findChild<QLineEdit*>(QStringLiteral("shiftoffsethex"));
    ASSERT_NE(sizelong, nullptr);
    ASSERT_NE(shifthex, nullptr);
    // y() grows downwards from the parent's top, so greater means lower: the caption must lie
    // below the last size field and above the first offset field.
    EXPECT_GT(offsets->y(), sizelong->y());
    EXPECT_LT(offsets->y(), shifthex->y());

    for (int i = 0; i < 19; ++i) {
        const Column& c = columns[i];
        SCOPED_TRACE(c.name);
        // The definition's columns count from 0 but the store's rows and columns from 1, so entry
        // 0 is read as GetItem(1, 1) and entry 18 as GetItem(1, 19).
        const auto& column = store.definition().columns[static_cast<std::size_t>(i)];
        EXPECT_EQ(column.name.toStdString(), c.name);
        EXPECT_EQ(column.type_text.toStdString(), c.type);
        EXPECT_TRUE(dw_is_null(store.GetItem(1, i + 1)));
        // A label carries its column's name with "_t" after it, as sizehex_t for sizehex, while
        // the field carries the bare name.
        const auto* label = panel.findChild<QLabel*>(QString::fromLatin1(c.name) + "_t");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), c.label);
        EXPECT_TRUE(label->isVisible());
        const auto* field = panel.findChild<QLineEdit*>(QString::fromLatin1(c.name));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(field->isReadOnly());
        // Labels stand in column order, top to bottom.
        if (i > 0) {
            const auto* above =
                panel.findChild<QLineEdit*>(QString::fromLatin1(columns[i - 1].name));
            ASSERT_NE(above, nullptr);
            // Strictly greater, so no two neighbouring fields may share a line. The first column
            // has none above it and is left out.
            EXPECT_GT(field->y(), above->y());
        }
    }
    // The field is empty while its value is null, so the format cannot be seen on screen and is
    // asked of the store.
    EXPECT_EQ(store.Describe(QStringLiteral("cursordworddatetime.format")).toStdString(),
              "[shortdate] [time]");

    // The arrow buttons show left and right arrows and change nothing.
    ASSERT_NE(panel.b_1, nullptr);
    ASSERT_NE(panel.b_2, nullptr);
    EXPECT_EQ(panel.b_1->text(), QStringLiteral("\u25C0"));
    EXPECT_EQ(panel.b_2->text(), QStringLiteral("\u25B6"));
    QTest::mouseClick(panel.b_1, Qt::LeftButton);
    QTest::mouseClick(panel.b_2, Qt::LeftButton);
    // Anything the clicks may have posted has to run first, or the checks after them could pass
    // too early.
    test::settle();
    EXPECT_EQ(store.RowCount(), 1);
    // Counts from 1 to 19, the store's own column numbers, unlike the loop over the table above.
    for (int i = 1; i <= 19; ++i)
        EXPECT_TRUE(dw_is_null(store.GetItem(1, i))) << i;

    // The fields show what the store holds, should anyone set it.
    store.SetItem(1, QStringLiteral("sizelong"), dw_value(int32_t{4096}));
    // The same field was empty before, so the text can only have come from the store's new value,
    // with no call to refresh the panel in between.
    EXPECT_EQ(sizelong->text().toStdString(), "4096");
}

}  // namespace tarnvik
