// The grid-look service on a real list: the colours, borders and header
// weights the list evaluates for each row once the service has set up its
// expressions, as the focus moves.
#include "lists/unv_dw_gridlayout_srv.h"

#include <gtest/gtest.h>

#include "lists/service_list_fixture.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

// Red sits in the lowest byte, then green, then blue: rgb(1, 2, 3) is 1 + 512 + 196608 = 197121.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) {
    return r + 256 * g + 65536 * b;
}
// The shades: current row or column on odd and even rows, the others.
const int32_t current_odd = rgb(200, 200, 200);
// Lighter than other_odd although it marks the current row or column, so a shade can be judged
// only against rows of the same parity.
const int32_t current_even = rgb(240, 240, 240);
const int32_t other_odd = rgb(216, 216, 216);
const int32_t other_even = rgb(255, 255, 255);

const QStringList detail_columns = {"name", "size", "kind", "id", "secret"};
// The hidden column secret has no header here, so it appears in detail_columns alone.
const QStringList headers = {"name_t", "size_t", "kind_t", "id_t"};

// The alternate switch is set before of_initialize, because that call sets up the expressions and
// has to know whether the row colours are wanted.
unv_dw_gridlayout_srv* attach_gridlayout(udw_base& list, bool alternate = true) {
    auto* look = qobject_cast<unv_dw_gridlayout_srv*>(
        list.of_createservice(QStringLiteral("unv_dw_gridlayout_srv")));
    // EXPECT and not ASSERT, since a gtest ASSERT can't be used in a function that returns a
    // value; the null check below then protects the access.
    EXPECT_NE(look, nullptr);
    if (look) {
        look->ib_alternate_rowcolor = alternate;
        EXPECT_EQ(look->of_initialize(), 1);
    }
    return look;
}

// Gives the property as evaluated for one row, where Describe would return the expression's text.
QString value(udw_base& list, const QString& object, const QString& property, int32_t row) {
    return list.store().property_value(object, property, row);
}

// The detail band's colour for a row, its expression evaluated.
QString detail_colour(udw_base& list, int32_t row) {
    // A property with an expression is described as its plain value, a TAB and the expression;
    // without a TAB the text is already the colour.
    const QString raw = list.Describe(QStringLiteral("datawindow.detail.color"));
    const qsizetype tab = raw.indexOf(u'\t');
    if (tab < 0)
        return raw;
    return dw_value_text(list.store().Evaluate(raw.mid(tab + 1), row));
}

}  // namespace

TEST(unv_dw_gridlayout_srv, the_focus_shades_its_row_and_column_and_marks_its_cell_and_header) {
    service_list l;
    attach_gridlayout(*l.list);
    ASSERT_EQ(l.list->SetRow(4), 1);
    ASSERT_EQ(l.list->SetColumn(QStringLiteral("size")), 1);
    // The column name is kept as a quoted literal in a computed field, where the other expressions
    // can compare against it.
    EXPECT_EQ(l.list->Describe("currentcolumnname.expression"), "'size'");

    for (int32_t row = 1; row <= l.list->RowCount(); ++row) {
        const bool odd = row % 2 == 1;
        for (const QString& c : detail_columns) {
            SCOPED_TRACE((c + " row " + QString::number(row)).toStdString());
            // Hidden columns get the same expressions as the shown ones.
            const bool current = c == u"size" || row == 4;
            // With the focus on row 4 and size, row 3 gives 200 for size and 216 for name, row 2
            // gives 240 for size and 255 for name, and row 4 gives 240 for both.
            const int32_t shade =
                current ? (odd ? current_odd : current_even) : (odd ? other_odd : other_even);
            EXPECT_EQ(value(*l.list, c, "background.color", row), QString::number(shade));
            EXPECT_EQ(value(*l.list, c, "background.mode", row), "0");
            EXPECT_EQ(value(*l.list, c, "border", row), c == u"size" && row == 4 ? "5" : "0");
        }
        // The band knows the current row but not the current column, so row 4 alone is darker. It
        // is even, hence current_even without a parity check.
        EXPECT_EQ(detail_colour(*l.list, row),
                  QString::number(row == 4 ? current_even : (odd ? other_odd : other_even)));
    }
    for (const QString& h : headers)
        EXPECT_EQ(value(*l.list, h, "font.weight", 1),
                  h == QStringLiteral("size_t") ? "700" : "400")
            << h.toStdString();

    // The next column takes the mark.
    ASSERT_EQ(l.list->SetColumn(QStringLiteral("kind")), 1);
    // The old header must lose its weight as well, or two columns would look current.
    EXPECT_EQ(value(*l.list, "size_t", "font.weight", 1), "400");
    EXPECT_EQ(value(*l.list, "kind_t", "font.weight", 1), "700");
    EXPECT_EQ(value(*l.list, "kind", "border", 4), "5");
    EXPECT_EQ(value(*l.list, "size", "border", 4), "0");
    // Row 3 is not the current row, so size falls back to the ordinary odd shade once it is no
    // longer the current column.
    EXPECT_EQ(value(*l.list, "size", "background.color", 3), QString::number(other_odd));
}

TEST(unv_dw_gridlayout_srv, before_the_first_focus_change_only_the_current_row_is_darker) {
    service_list l;
    // The row is set before the service exists, so its shade must come from the list's state and
    // not from a focus event.
    ASSERT_EQ(l.list->SetRow(5), 1);
    attach_gridlayout(*l.list);
    // The computed field holds "none": no column is current.
    EXPECT_EQ(l.list->Describe("currentcolumnname.expression"), "\"none\" ");
    EXPECT_EQ(l.list->Describe("currentcolumnname.band currentcolumnname.x "
                               "currentcolumnname.y currentcolumnname.width "
                               "currentcolumnname.font.face"),
              "header\n9\n108\n288\nArial");
    // Evaluated, the literal loses its quotes and trailing blank. As no column is called "none",
    // no cell gets a border and no header turns bold.
    EXPECT_EQ(dw_value_text(l.list->store().object_value("currentcolumnname", 1)), "none");
    struct Case {
        int32_t row;
        int32_t shade;
    };
    const Case cases[] = {
        {1, other_odd},  // row 1 counts as odd
        {2, other_even},
        {5, current_odd},  // the current row
        {6, other_even},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        for (const QString& column : detail_columns) {
            EXPECT_EQ(value(*l.list, column, "background.color", c.row), QString::number(c.shade));
            EXPECT_EQ(value(*l.list, column, "border", c.row), "0");
        }
    }
    for (const QString& h : headers)
        EXPECT_EQ(value(*l.list, h, "font.weight", 1), "400") << h.toStdString();
}

TEST(unv_dw_gridlayout_srv, without_alternate_colours_only_the_header_weight_follows_the_focus) {
    service_list l;
    // Gives kind a look of its own first, so that any overwriting by the service would show in the
    // comparison.
    ASSERT_EQ(
        l.list->Modify("kind.background.mode='0' kind.background.color='255' kind.border='2'"), "");
    const QString properties =
        "name.background.color name.border kind.background.mode "
        "kind.background.color kind.border datawindow.detail.color";
    // Describe returns expressions as text, so the comparison also catches one that happens to
    // evaluate to the old value.
    const QString before = l.list->Describe(properties);
    attach_gridlayout(*l.list, false);
    ASSERT_EQ(l.list->SetRow(3), 1);
    ASSERT_EQ(l.list->SetColumn(QStringLiteral("kind")), 1);
    EXPECT_EQ(l.list->Describe(properties), before);
    EXPECT_EQ(value(*l.list, "kind", "background.color", 3), "255");
    EXPECT_EQ(value(*l.list, "kind_t", "font.weight", 1), "700");
    EXPECT_EQ(value(*l.list, "name_t", "font.weight", 1), "400");
}

TEST(unv_dw_gridlayout_srv, the_list_paints_the_shades) {
    service_list l;
    attach_gridlayout(*l.list);
    ASSERT_EQ(l.list->SetRow(4), 1);
    ASSERT_EQ(l.list->SetColumn(QStringLiteral("size")), 1);
    const QImage image = l.image();
    // Right parts of the cells, where no text reaches.
    const auto at = [&](const QString& column, int32_t row) {
        const QPoint middle = l.cell(column, row);
        // A point 40 units inside the cell's right edge: a column at x 9 with width 600 would be
        // sampled at 569.
        const double right = l.list->Describe(column + ".x").toDouble() +
                             l.list->Describe(column + ".width").toDouble() - 40;
        return QColor(image.pixel(l.at_units(right, middle.y())));
    };
    struct Case {
        QString column;
        int32_t row;
        QColor shade;
    };
    // The expected colours are the same four shades, now read from painted pixels: column size in
    // rows 2 and 3, row 4 outside that column, and cells away from the focus on both parities.
    const Case cases[] = {
        {"name", 3, QColor(216, 216, 216)}, {"name", 2, QColor(255, 255, 255)},
        {"name", 4, QColor(240, 240, 240)}, {"size", 3, QColor(200, 200, 200)},
        {"size", 2, QColor(240, 240, 240)}, {"kind", 5, QColor(216, 216, 216)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.column + " row " + QString::number(c.row)).toStdString());
        EXPECT_EQ(at(c.column, c.row), c.shade);
    }
}

TEST(unv_dw_gridlayout_srv, the_library_list_gets_the_look_on_every_column) {
    service_list l(QSize(700, 300), QStringLiteral("dw_lib_dump_objects"));
    unv_dw_gridlayout_srv* look = attach_gridlayout(*l.list);
    QStringList columns;
    // The last argument includes hidden columns, which need the expressions too.
    const int32_t n = look->of_get_objects(columns, "column", "detail", false);
    // Without this check an empty result would skip the loop and pass unnoticed.
    ASSERT_GT(n, 0);
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(columns[i].toStdString());
        // A TAB in the description means that an expression is attached and not just a fixed
        // value.
        EXPECT_TRUE(l.list->Describe(columns[i] + ".background.color").contains(u'\t'));
        EXPECT_TRUE(l.list->Describe(columns[i] + ".border").contains(u'\t'));
    }
    // A focus change names the column, whatever the rows.
    const dwobject objectname(&l.list->store(), "objectname");
    // The event is called directly with row 0, so the header mark is tested without moving the
    // list's own focus.
    look->itemfocuschanged(0, objectname);
    EXPECT_EQ(l.list->Describe("currentcolumnname.expression"), "'objectname'");
    EXPECT_EQ(l.list->store().property_value("objectname_t", "font.weight", 0), "700");
}

TEST(unv_dw_gridlayout_srv, of_changebrightness_adds_to_each_channel_within_0_and_255) {
    struct Case {
        int32_t color, factor, result;
    };
    // The factor is added to each channel separately, and each sum is held within its range. For
    // rgb(250, 10, 128) and 10, red would be 260 and stays at 255, while green becomes 20 and blue
    // 138 with no carry between them.
    const Case cases[] = {
        {rgb(255, 255, 255), -25, rgb(230, 230, 230)},
        {rgb(250, 10, 128), 10, rgb(255, 20, 138)},    // red saturates at 255
        {rgb(5, 100, 30), -20, rgb(0, 80, 10)},        // red saturates at 0
        {0x7F000000 + rgb(1, 2, 3), 0, rgb(1, 2, 3)},  // bits above the three bytes go
        {-1, 0, 0},  // a negative colour: each remainder is negative, held at 0
    };
    // No list is bound, as the result depends on the two arguments alone.
    unv_dw_gridlayout_srv look;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(look.of_changebrightness(c.color, c.factor), c.result);
    }
}
