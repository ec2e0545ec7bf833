#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace tarnvik {

// The run time's window units. At 96 dpi one horizontal unit is 7/32 of a
// pixel and one vertical unit a quarter of a pixel; both scale with the
// screen's logical dpi.
enum class unit_conversion {
    x_units_to_pixels,
    y_units_to_pixels,
    x_pixels_to_units,
    y_pixels_to_units,
};

// Converts a size or position between window units and pixels, rounded to the
// nearest whole number (halves away from zero).
int32_t units_to_pixels(int32_t value, unit_conversion how);
int32_t pixels_to_units(int32_t value, unit_conversion how);

// A place or size given in window units, in pixels: x and widths convert
// horizontally, y and heights vertically.
QRect units_to_pixels(const QRect& units);
QSize units_to_pixels(const QSize& units);
QPoint units_to_pixels(const QPoint& units);

// The same with an explicit dpi scale (logical dpi / 96), for painting on a
// device other than the screen and for tests.
double convert_units(double value, unit_conversion how, double dpi_scale);

// The logical dpi of the primary screen divided by 96; 1 when there is none.
double screen_dpi_scale();

}  // namespace tarnvik
