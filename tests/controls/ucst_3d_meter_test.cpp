#include "controls/ucst_3d_meter.h"

#include <gtest/gtest.h>
#include <QImage>
#include <cmath>

#include "runtime/units.h"

namespace tarnvik {
namespace {

// Units to pixels worked out here: 7/32 of a pixel across, 1/4 down per unit
// at 96 dpi.
int x_pixels(int units) {
    return static_cast<int>(std::lround(units * 7.0 / 32 * screen_dpi_scale()));
}
int y_pixels(int units) {
    return static_cast<int>(std::lround(units / 4.0 * screen_dpi_scale()));
}

bool is_blue(QRgb pixel) {
    return qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 255;
}

TEST(ucst_3d_meter, a_new_meter_has_an_empty_bar_as_high_as_itself) {
    ucst_3d_meter meter;
    meter.constructor();
    EXPECT_EQ(meter.Width(), 1019);
    EXPECT_EQ(meter.Height(), 140);
    EXPECT_EQ(meter.size(), QSize(x_pixels(1019), y_pixels(140)));
    EXPECT_EQ(meter.BackColor, 79741120);
    EXPECT_EQ(meter.ii_value, 0);
    EXPECT_EQ(meter.ii_maximum, 100);
    EXPECT_EQ(meter.st_bar->Width, 0);
    EXPECT_EQ(meter.st_bar->Height, 140);
    EXPECT_EQ(meter.st_bar->pos(), QPoint(0, 0));
    EXPECT_EQ(meter.st_bar->text(), QStringLiteral("none"));
    EXPECT_FALSE(meter.st_bar->isEnabled());
    // Blue face and blue text: the bar's text never shows.
    EXPECT_EQ(meter.st_bar->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(meter.st_bar->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST(ucst_3d_meter, uf_set_position_fills_the_value_s_share_of_the_width) {
    ucst_3d_meter meter;
    meter.Resize(1129, 104);
    meter.constructor();
    struct Case {
        int16_t value, maximum;
        int16_t stored_value, stored_maximum;
        int32_t width;  // 1129 * value / maximum, truncated
    };
    const Case cases[] = {
        {50, 100, 50, 100, 564},
        {0, 100, 0, 100, 0},
        {-3, 100, 0, 100, 0},          // below 0 counts as 0
        {100, 100, 100, 100, 1129},    // the maximum fills the meter
        {25, 100, 25, 100, 282},       // 282.25
        {10, 0, 25, 100, 282},         // maximum 0: nothing changes
        {5, 10000, 5, 100, 56},        // above 9999 not taken: 5 of 100 is 56.45
        {150, 10000, 100, 100, 1129},  // never past the meter
        {3, 7, 3, 7, 483},             // 483.86
        {9999, 9999, 9999, 9999, 1129},
        {20, 10, 10, 10, 1129},  // above the maximum: full
        {7, -5, 10, 10, 1129},   // a maximum below 1: nothing changes
        {1, 9999, 1, 9999, 0},   // 0.11
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
        meter.uf_set_position(c.value, c.maximum);
        EXPECT_EQ(meter.ii_value, c.stored_value);
        EXPECT_EQ(meter.ii_maximum, c.stored_maximum);
        EXPECT_EQ(meter.st_bar->Width, c.width);
        EXPECT_EQ(meter.st_bar->Height, 104);
        EXPECT_EQ(meter.st_bar->size(), QSize(x_pixels(c.width), y_pixels(104)));
        EXPECT_LE(meter.st_bar->width(), meter.width());
    }
}

TEST(ucst_3d_meter, a_maximum_below_one_changes_nothing_at_all) {
    // No value is below a maximum of 0 or less (a negative value counts as 0),
    // so the call keeps the value, the maximum and the bar as they were.
    ucst_3d_meter meter;
    meter.Resize(1129, 104);
    meter.constructor();
    meter.uf_set_position(25, 100);
    ASSERT_EQ(meter.st_bar->Width, 282);  // 1129 * 25 / 100 = 282.25
    const QSize bar_size = meter.st_bar->size();
    struct Case {
        int16_t value, maximum;
    };
    const Case cases[] = {
        {10, 0}, {0, 0}, {-3, 0}, {50, -1}, {0, -1}, {200, -5}, {-32768, -32768}, {32767, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
        meter.uf_set_position(c.value, c.maximum);
        EXPECT_EQ(meter.ii_value, 25);
        EXPECT_EQ(meter.ii_maximum, 100);
        EXPECT_EQ(meter.st_bar->Width, 282);
        EXPECT_EQ(meter.st_bar->Height, 104);
        EXPECT_EQ(meter.st_bar->size(), bar_size);
    }
}

TEST(ucst_3d_meter, a_resize_keeps_the_share_and_the_meter_s_height) {
    ucst_3d_meter meter;
    meter.Resize(1129, 104);
    meter.constructor();
    meter.uf_set_position(25, 100);
    struct Case {
        int32_t width, height;
        int32_t bar;  // width * 25 / 100, truncated
    };
    const Case cases[] = {
        {1019, 140, 254},  // 254.75
        {2000, 60, 500},
        {3, 200, 0},  // 0.75
        {1129, 104, 282},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        meter.Resize(c.width, c.height);
        EXPECT_EQ(meter.Width(), c.width);
        EXPECT_EQ(meter.st_bar->Width, c.bar);
        EXPECT_EQ(meter.st_bar->Height, c.height);
        EXPECT_EQ(meter.st_bar->pos(), QPoint(0, 0));
    }
    // A size given in pixels is measured in units for the bar: 300 pixels are
    // 300 * 32 / 7 = 1371.4 units, a quarter of which is 342.75.
    if (screen_dpi_scale() == 1.0) {
        meter.show();
        meter.resize(300, 30);
        EXPECT_EQ(meter.Width(), 1371);
        EXPECT_EQ(meter.Height(), 120);
        EXPECT_EQ(meter.st_bar->Width, 342);
        EXPECT_EQ(meter.st_bar->Height, 120);
    }
}

TEST(ucst_3d_meter, shows_a_blue_bar_without_text_at_empty_half_and_full) {
    ucst_3d_meter meter;
    meter.Resize(1129, 104);
    meter.constructor();
    struct Case {
        int16_t value;
        int32_t bar_units;
    };
    const Case cases[] = {{0, 0}, {50, 564}, {100, 1129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        meter.uf_set_position(c.value, 100);
        const QImage image = meter.grab().toImage();
        ASSERT_EQ(image.size(), meter.size());
        const int bar = x_pixels(c.bar_units);
        int blue_columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool all_blue = true;
            for (int y = 0; y < image.height(); ++y)
                all_blue = all_blue && is_blue(image.pixel(x, y));
            blue_columns += all_blue ? 1 : 0;
        }
        // Every column of the bar is wholly blue (its text "none" blue on
        // blue), and the rest shows the meter's face.
        EXPECT_EQ(blue_columns, bar);
        if (bar < image.width()) {
            EXPECT_FALSE(is_blue(image.pixel(image.width() - 1, image.height() / 2)));
        }
    }
}

}  // namespace
}  // namespace tarnvik
