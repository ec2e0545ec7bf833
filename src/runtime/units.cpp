/*
 * Converts between window units and pixels, with the factors applied in convert_units alone. The
 * scalar integer functions ask for the primary screen's scale at each call and round once, at the
 * end. Points, sizes and rectangles are split into x and y parts that take the same scalar path.
 */
#include "units.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tarnvik {

namespace {

constexpr double pixels_per_x_unit = 7.0 / 32.0;
constexpr double pixels_per_y_unit = 1.0 / 4.0;

int32_t round_to_int(double value) {
    return static_cast<int32_t>(std::lround(value));
}

}  // namespace

double screen_dpi_scale() {
    // The cast gives null both without an application and with one that has no GUI, so no screen
    // is asked for then.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (screen == nullptr)
        return 1.0;
    const double dpi = screen->logicalDotsPerInchX();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

double convert_units(double value, unit_conversion how, double dpi_scale) {
    switch (how) {
        case unit_conversion::x_units_to_pixels:
            // At scale 1.25, 32 units give 32 * 7/32 * 1.25 = 8.75 pixels, which the integer
            // overload rounds to 9.
            return value * pixels_per_x_unit * dpi_scale;
        case unit_conversion::y_units_to_pixels:
            return value * pixels_per_y_unit * dpi_scale;
        case unit_conversion::x_pixels_to_units:
            return value / (pixels_per_x_unit * dpi_scale);
        case unit_conversion::y_pixels_to_units:
            return value / (pixels_per_y_unit * dpi_scale);
    }
    return value;
}

int32_t units_to_pixels(int32_t value, unit_conversion how) {
    return round_to_int(convert_units(value, how, screen_dpi_scale()));
}

QRect units_to_pixels(const QRect& units) {
    // Position and size round separately: at scale 1, x 2 and width 2 each give 0.4375, so 0,
    // though 4 units give 0.875, so 1.
    return QRect(units_to_pixels(units.topLeft()), units_to_pixels(units.size()));
}

QSize units_to_pixels(const QSize& units) {
    return QSize(units_to_pixels(units.width(), unit_conversion::x_units_to_pixels),
                 units_to_pixels(units.height(), unit_conversion::y_units_to_pixels));
}

QPoint units_to_pixels(const QPoint& units) {
    return QPoint(units_to_pixels(units.x(), unit_conversion::x_units_to_pixels),
                  units_to_pixels(units.y(), unit_conversion::y_units_to_pixels));
}

int32_t pixels_to_units(int32_t value, unit_conversion how) {
    return round_to_int(convert_units(value, how, screen_dpi_scale()));
}

}  // namespace tarnvik
