#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "print/u_dw_preview.h"

namespace tarnvik {

namespace {

// A list of one column whose header is 100 units (25 pixels) and whose rows
// are 40 units (10 pixels) high, on A4 (842 points, 1122.7 pixels at 96 dpi)
// with margins of 96 units (24 pixels) at top and bottom: 1122.7 - 48 - 25 =
// 1049.7 pixels of body hold 104 rows a page.
constexpr int rows_per_page = 104;

const char* const syntax =
    "release 9;\n"
    "datawindow(units=0 color=16777215 print.paper.size=9 )\n"
    "header(height=100 )\n"
    "detail(height=40 )\n"
    "table(column=(type=char(20) name=name dbname=\"name\" ) )\n"
    "text(band=header text=\"Name\" x=\"9\" y=\"8\" height=\"64\" width=\"400\" name=name_t )\n"
    "column(band=detail id=1 x=\"9\" y=\"4\" height=\"32\" width=\"400\" name=name )\n";

void fill(u_dw_preview& view, int rows) {
    ASSERT_EQ(view.store().Create(QString::fromLatin1(syntax)), 1);
    std::vector<std::vector<dw_value>> values;
    for (int i = 1; i <= rows; ++i)
        values.push_back({QStringLiteral("row %1").arg(i)});
    ASSERT_EQ(view.store().assign_rows(std::move(values)), rows);
}

// The view, 900 by 700 pixels, shown with `rows` rows.
void show_filled(u_dw_preview& view, int rows) {
    view.resize(900, 700);
    fill(view, rows);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

int page_in_view(u_dw_preview& view) {
    return view.store().Describe(QStringLiteral("Evaluate('Page()',0)")).toInt();
}

}  // namespace

TEST(u_dw_preview, page_codes_jump_to_the_page_and_stay_within_the_report) {
    u_dw_preview view;
    view.resize(900, 700);
    fill(view, rows_per_page * 6 + 1);  // seven pages
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.page_count(), 7);

    struct step {
        int32_t code;
        int32_t page;
    };
    const step steps[] = {
        {-4, 7}, {-3, 7},                // next on the last page stays there
        {-2, 6}, {-1, 1},    {-2, 1},    // previous on the first page stays there
        {3, 3},  {99999, 7},             // a page past the end goes to the last one
        {0, 7},  {-5, 7},    {-100, 7},  // no page code: nothing moves
        {1, 1},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.code);
        view.ue_scroll_to_page(s.code);
        EXPECT_EQ(view.current_page(), s.page);
        EXPECT_EQ(page_in_view(view), s.page);
    }
    // The first row on the page in view follows too.
    view.ue_scroll_to_page(3);
    EXPECT_EQ(view.store().Describe(QStringLiteral("DataWindow.FirstRowOnPage")).toInt(),
              2 * rows_per_page + 1);
}

TEST(u_dw_preview, keys_and_scrolling_move_the_page_and_tell_the_window) {
    u_dw_preview view;
    show_filled(view, rows_per_page * 4);
    QSignalSpy scrolled(&view, &u_dw_preview::scrolled);
    QApplication::processEvents();
    scrolled.clear();

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.current_page(), 3);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.current_page(), 4);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.current_page(), 1);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.current_page(), 1);
    // A key that scrolls nothing still refreshes the window's page display.
    QTest::keyClick(&view, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_GE(scrolled.count(), 6);

    // The scroll bar moved by the user: the page at the top is the page in view.
    scrolled.clear();
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(view.current_page(), 4);
    EXPECT_GE(scrolled.count(), 1);
}

TEST(u_dw_preview, zoom_is_a_view_scale_from_10_to_400_percent_and_keeps_the_page) {
    u_dw_preview view;
    show_filled(view, rows_per_page * 5);
    view.ue_scroll_to_page(4);
    QSignalSpy zoomed(&view, &u_dw_preview::zoom_changed);

    EXPECT_EQ(view.ue_dwn_zoom(50), 1);
    EXPECT_EQ(view.store().Describe(QStringLiteral("datawindow.print.preview.zoom")), "50");
    EXPECT_EQ(view.store().Describe(QStringLiteral("datawindow.zoom")), "100");
    EXPECT_EQ(view.page_count(), 5);  // zooming does not paginate again
    EXPECT_EQ(view.current_page(), 4);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed.at(0).at(0).toInt(), 50);

    EXPECT_EQ(view.ue_dwn_zoom(50), 0);
    for (int32_t refused : {0, 9, 401, -100})
        EXPECT_EQ(view.ue_dwn_zoom(refused), -1) << refused;
    EXPECT_EQ(view.zoom(), 50);
    EXPECT_EQ(view.ue_dwn_zoom(10), 1);
    EXPECT_EQ(view.ue_dwn_zoom(400), 1);
    EXPECT_EQ(view.current_page(), 4);
    EXPECT_EQ(zoomed.count(), 3);

    // After a change of zoom the pages in view show scaled at once and are
    // painted anew at the new zoom on the following turns of the event loop.
    EXPECT_EQ(view.ue_dwn_zoom(100), 1);
    view.viewport()->repaint();
    EXPECT_EQ(view.ue_dwn_zoom(60), 1);
    view.viewport()->repaint();
    EXPECT_GE(view.stale_pages_in_view(), 1);
    for (int turn = 0; turn < 20 && view.stale_pages_in_view() > 0; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(view.stale_pages_in_view(), 0);
}

TEST(u_dw_preview, only_the_pages_in_view_are_painted_and_rulers_follow_the_property) {
    u_dw_preview view;
    show_filled(view, rows_per_page * 40);
    QSignalSpy painted(&view, &u_dw_preview::page_painted);
    view.viewport()->repaint();
    QApplication::processEvents();
    ASSERT_GE(painted.count(), 1);
    // At 100 % one page row is in view, and no more than two pages' rows can be.
    EXPECT_GE(view.cached_pages(), 1);
    EXPECT_LE(view.cached_pages(), 2);

    auto* top = view.findChild<QWidget*>(QStringLiteral("ruler_top"));
    auto* left = view.findChild<QWidget*>(QStringLiteral("ruler_left"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(top->isVisible());
    const QSize without = view.view_size();
    EXPECT_EQ(view.store().Modify(QStringLiteral("datawindow.print.preview.rulers=yes")), "");
    view.viewport()->repaint();
    EXPECT_TRUE(view.rulers_shown());
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(left->isVisible());
    EXPECT_LT(view.view_size().width(), without.width());
    EXPECT_LT(view.view_size().height(), without.height());
    view.store().Modify(QStringLiteral("datawindow.print.preview.rulers=no"));
    view.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_FALSE(top->isVisible());
    EXPECT_EQ(view.view_size(), without);
}

TEST(u_dw_preview, new_rows_paginate_again_and_keep_the_page_within_the_report) {
    u_dw_preview view;
    show_filled(view, rows_per_page * 3);
    view.ue_scroll_to_page(3);
    view.store().Reset();
    EXPECT_EQ(view.page_count(), 1);
    EXPECT_EQ(view.current_page(), 1);
    EXPECT_EQ(page_in_view(view), 1);
}

}  // namespace tarnvik
