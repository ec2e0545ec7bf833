/*
 * Fills a small list with rows, opens the window that shows the values of one of its columns, and
 * checks what that window then holds. A source_window owns the list and its host; its show() opens
 * the window and fills it for one column, and shown() reads the value list back as texts. The
 * window is a single shared instance reached through w_columnvalues::instance(), so every
 * source_window deletes it again and no test hands it on to the next. Other tests look at the
 * definition before and after a fill, at the clipboard, and at opening and closing.
 */
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "lists/udw_columnvalues.h"
#include "lists/w_columnvalues.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_model_fixtures.h"

using namespace tarnvik;

namespace {

// A window with a source list of the small definition: name char(50), size
// long, changed datetime, kind char(10) with a code table, hidden ulong.
struct source_window {
    QWidget host;
    dw_control* list = new dw_control(&host);

    source_window() {
        new QVBoxLayout(&host);
        host.layout()->addWidget(list);
        EXPECT_EQ(list->Create(test::small_list_syntax()), 1);
    }
    // The body runs before the members go, so the window is deleted while host and list still
    // exist. When it was closed or never opened, instance() is null and the delete does nothing.
    ~source_window() { delete w_columnvalues::instance(); }

    void rows(std::vector<std::vector<dw_value>> values) {
        ASSERT_EQ(list->store().assign_rows(std::move(values)), int32_t(values.size()));
    }
    // The reference is to the one shared window: after a second call, the result of the first
    // shows the later column too, so read it before refilling.
    w_columnvalues& show(const QString& column) {
        w_columnvalues* window = w_columnvalues::open(list);
        EXPECT_EQ(window->of_populate(*list, column), 1);
        return *window;
    }
};

dw_value dt(int day) {
    return QDateTime(QDate(2024, 1, day), QTime(12, 0));
}

// What the value list holds, as data texts ("" for null).
QStringList shown(w_columnvalues& window) {
    QStringList out;
    dw_store& values = window.dw_1->store();
    // Rows count from 1, so the last one is RowCount() itself; a list without rows gives an empty
    // result.
    for (int32_t r = 1; r <= values.RowCount(); ++r)
        out << dw_value_text(values.GetItem(r, 1));
    return out;
}

}  // namespace

TEST(w_columnvalues, lists_each_value_once_in_the_order_of_its_type) {
    struct Case {
        const char* why;
        QString column;
        std::vector<std::vector<dw_value>> rows;
        QStringList values;
    };
    const dw_value null;
    // A row gives its values in column order and may stop early: size is the second column, so a
    // null stands in for name before it. The numbers 10, 9, 10, 2 must come out as 2, 9, 10,
    // whereas an order by text would put 10 first. With nulls, the two 5s become one but both
    // nulls stay, ahead of the numbers.
    const Case cases[] = {
        {"numbers by value",
         "size",
         {{null, int64_t(10)}, {null, int64_t(9)}, {null, int64_t(10)}, {null, int64_t(2)}},
         {"2", "9", "10"}},
        {"3 1 3 2 1",
         "size",
         {{null, int64_t(3)},
          {null, int64_t(1)},
          {null, int64_t(3)},
          {null, int64_t(2)},
          {null, int64_t(1)}},
         {"1", "2", "3"}},
        {"one row", "size", {{null, int64_t(4)}}, {"4"}},
        {"no rows", "size", {}, {}},
        {"nulls are never merged",
         "size",
         {{null, null}, {null, int64_t(5)}, {null, null}, {null, int64_t(5)}},
         {"", "", "5"}},
        {"dates by time",
         "changed",
         {{null, null, dt(20)}, {null, null, dt(3)}, {null, null, dt(20)}},
         {"2024-01-03 12:00:00", "2024-01-20 12:00:00"}},
        {"texts",
         "name",
         {{QString("beta")}, {QString("alpha")}, {QString("beta")}},
         {"alpha", "beta"}},
        // The stored values, not the code table's display texts.
        {"code table",
         "kind",
         {{null, null, null, QString("2")}, {null, null, null, QString("1")}},
         {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new source for each case, so its window starts fresh and is deleted at the end of the
        // pass.
        source_window source;
        source.rows(c.rows);
        w_columnvalues& window = source.show(c.column);
        EXPECT_EQ(shown(window), c.values);
        // The value column has the source column's type.
        EXPECT_EQ(window.dw_1->Describe("c_value.coltype"),
                  source.list->Describe(c.column + ".coltype"));
        EXPECT_EQ(source.list->RowCount(), int32_t(c.rows.size()));  // the source is unchanged
    }
}

TEST(w_columnvalues, takes_only_the_rows_the_source_shows) {
    source_window source;
    source.rows({{QString("a"), int64_t(1)},
                 {QString("b"), int64_t(2)},
                 {QString("c"), int64_t(3)},
                 {QString("d"), int64_t(4)}});
    // The filter hides a, which makes b row 1. The delete below therefore hits b and not a, and
    // only c and d are left to list; without the filter first, it would take a.
    ASSERT_EQ(source.list->SetFilter(QStringLiteral("size > 1")), 1);
    ASSERT_EQ(source.list->Filter(), 1);
    ASSERT_EQ(source.list->store().DeleteRow(1), 1);  // b goes to the deleted rows
    EXPECT_EQ(shown(source.show("name")), QStringList({"c", "d"}));
}

TEST(w_columnvalues, shows_the_columns_attributes_and_builds_its_own_definition) {
    source_window source;
    source.rows({{QString("a"), int64_t(1)}});
    w_columnvalues& window = source.show("size");
    EXPECT_EQ(window.mle_1->toPlainText(), source.list->Describe("size.attributes"));
    EXPECT_FALSE(window.mle_1->toPlainText().isEmpty());
    EXPECT_EQ(w_columnvalues::value_list_syntax("long"), test::column_values_syntax("long"));
    // The filled definition has the value column alone; the header texts present before a fill are
    // gone.
    EXPECT_EQ(window.dw_1->Describe("datawindow.objects"), QStringLiteral("c_value"));
}

TEST(w_columnvalues, needs_a_window_to_open_in) {
    EXPECT_EQ(w_columnvalues::open(nullptr), nullptr);
    // The refused open must not leave a window behind either.
    EXPECT_EQ(w_columnvalues::instance(), nullptr);
}

TEST(w_columnvalues, leaves_the_users_clipboard_alone) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("the user's own text"));
    source_window source;
    // Both rows have size 1, so the fill has a duplicate to drop as well.
    source.rows({{QString("a"), int64_t(1)}, {QString("b"), int64_t(1)}});
    source.show("size");
    EXPECT_EQ(clipboard->text(), QStringLiteral("the user's own text"));
}

TEST(w_columnvalues, one_window_refilled_for_another_column) {
    source_window source;
    source.rows({{QString("a"), int64_t(1)}, {QString("b"), int64_t(1)}});
    w_columnvalues& first = source.show("size");
    EXPECT_EQ(shown(first), QStringList({"1"}));
    w_columnvalues& second = source.show("name");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(shown(second), QStringList({"a", "b"}));
    EXPECT_EQ(second.mle_1->toPlainText(), source.list->Describe("name.attributes"));
}

TEST(w_columnvalues, opens_centred_in_its_window_and_closes_with_its_button) {
    source_window source;
    source.host.resize(900, 700);
    source.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source.host));
    w_columnvalues* window = w_columnvalues::open(source.list);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &source.host);
    EXPECT_EQ(window->geometry().center(), source.host.rect().center());
    // The size is given in units, which convert to pixels separately for width and height.
    EXPECT_EQ(window->size(), QSize(units_to_pixels(2533, unit_conversion::x_units_to_pixels),
                                    units_to_pixels(1408, unit_conversion::y_units_to_pixels)));
    // Before a fill it holds its own definition without rows.
    EXPECT_EQ(window->dw_1->DataObject(), QStringLiteral("dw_columnvalues"));
    // One Describe call with two properties answers with both values, parted by a line break.
    EXPECT_EQ(window->dw_1->Describe("c_value_t.text c_displayvalue_t.text"),
              QStringLiteral("C Value\nC Displayvalue"));
    EXPECT_EQ(window->dw_1->RowCount(), 0);
    EXPECT_EQ(window->cb_1->text(), QStringLiteral("&Close"));

    // A second open brings the same window forward.
    EXPECT_EQ(w_columnvalues::open(source.list), window);

    QTest::mouseClick(window->cb_1, Qt::LeftButton);
    QTest::qWait(0);
    // A deferred delete may still be waiting after the click, so it is delivered by hand before
    // instance() is asked. From here on the window pointer must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w_columnvalues::instance(), nullptr);
}
