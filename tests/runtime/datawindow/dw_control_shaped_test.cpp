// The list control with names that need shaping, as a user sees it: a name
// stands in its cell where a Latin name stands, in either direction of the
// application (`-reverse`), and a list repainted, scrolled sideways or
// zoomed shows what a list opened afresh shows.
#include "core/s_libentry.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/screen_text_direction.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <utility>
#include <vector>

using namespace tarnvik;

namespace {

const QString names[] = {
    QStringLiteral("w_sales_window"),
    QStringLiteral(u"חלון_המכירות"),
    QStringLiteral(u"نافذة_المبيعات"),
    QStringLiteral(u"order עברית 12"),
};

std::vector<s_libentry> entries() {
    std::vector<s_libentry> out;
    for (const QString& name : names) {
        s_libentry e;
        e.s_pbversion = "PB12";
        e.s_systemclass = "window";
        e.s_objecttype = "8";
        e.s_filetype = "srw";
        e.s_objectname = name;
        out.push_back(e);
    }
    return out;
}

struct shaped_list {
    dw_control list;
    explicit shaped_list(int zoom = 100) {
        list.resize(QSize(900, 300));
        EXPECT_EQ(list.SetDataObject("dw_lib_dump_objects"), 1);
        if (zoom != 100) {
            EXPECT_EQ(list.Modify(QStringLiteral("datawindow.zoom=%1").arg(zoom)), "");
        }
        list.assign_records(entries());
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // What the screen shows: painted onto an image by a painter that lays
    // out as the screen's painters do.
    QImage picture() {
        QImage image(list.viewport()->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        lay_out_text_as_on_screen(painter);
        list.viewport()->render(&painter);
        painter.end();
        return image;
    }
};

using test::differing_pixels;

// The first and last columns of `cell` that hold a letter's ink; -1 for none.
std::pair<int, int> ink_extent(const QImage& image, const QRect& cell) {
    int left = -1, right = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 110) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

// The application's layout direction for a scope, as `-reverse` sets it.
class application_direction {
public:
    explicit application_direction(Qt::LayoutDirection d) : was_(QApplication::layoutDirection()) {
        QApplication::setLayoutDirection(d);
    }
    ~application_direction() { QApplication::setLayoutDirection(was_); }
    application_direction(const application_direction&) = delete;
    application_direction& operator=(const application_direction&) = delete;

private:
    Qt::LayoutDirection was_;
};

}  // namespace

TEST(dw_control_shaped, a_name_of_any_script_stands_where_a_latin_name_stands_in_either_direction) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left (-reverse)");
        const application_direction as(direction);
        shaped_list l;
        const QImage image = l.picture();
        // The name column aligns its texts left: the end where a text
        // begins, which is the right under `-reverse`.
        const auto extent = [&](int32_t row) {
            return ink_extent(image, l.list.painted_rect(QStringLiteral("objectname"), row));
        };
        const std::pair<int, int> latin = extent(1);
        const QRect cell = l.list.painted_rect(QStringLiteral("objectname"), 1);
        ASSERT_GE(latin.first, 0);
        if (direction == Qt::LeftToRight)
            ASSERT_LT(latin.first - cell.left(), 5) << "the Latin name begins at the left";
        else
            ASSERT_LT(cell.right() - latin.second, 5) << "the Latin name ends at the right";
        for (int32_t row = 2; row <= int32_t(std::size(names)); ++row) {
            SCOPED_TRACE(names[row - 1].toStdString());
            const std::pair<int, int> shaped = extent(row);
            ASSERT_GE(shaped.first, 0);
            if (direction == Qt::LeftToRight)
                EXPECT_NEAR(shaped.first, latin.first, 2);
            else
                EXPECT_NEAR(shaped.second, latin.second, 2);
        }
    }
}

TEST(dw_control_shaped, a_list_repainted_scrolled_or_zoomed_shows_what_a_fresh_list_shows) {
    shaped_list l;
    const QImage at_100 = l.picture();
    EXPECT_EQ(differing_pixels(at_100, shaped_list().picture()), 0);
    // Painted again from the layouts of the first paint, and scrolled
    // sideways and back, a strip at a time.
    EXPECT_EQ(differing_pixels(l.picture(), at_100), 0);
    QScrollBar* bar = l.list.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int i = 0; i < 5; ++i)
        bar->setValue(bar->value() + bar->singleStep());
    QApplication::processEvents();
    bar->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(differing_pixels(l.picture(), at_100), 0);
    // Zoomed in, each name is laid out in its larger font.
    for (const int zoom : {120, 100}) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(l.list.Modify(QStringLiteral("datawindow.zoom=%1").arg(zoom)), "");
        QApplication::processEvents();
        const QImage zoomed = l.picture();
        EXPECT_EQ(differing_pixels(zoomed, shaped_list(zoom).picture()), 0);
    }
}
