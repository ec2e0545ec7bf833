#include "ucst_3d_meter.h"

#include <QFont>
#include <QPalette>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "runtime/datawindow/dw_color.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The bar's colour, for its face and its text alike: pure blue, so the text
// the bar carries never shows.
constexpr int32_t bar_colour = 16711680;

void set_colours(QWidget& widget, int32_t background, int32_t text) {
    QPalette palette = widget.palette();
    if (const auto colour = dw_color(background, palette))
        palette.setColor(QPalette::Window, *colour);
    if (const auto colour = dw_color(text, palette))
        palette.setColor(QPalette::WindowText, *colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

ucst_3d_meter::static_text::static_text(QWidget* parent) : QLabel(parent) {
    setText(QStringLiteral("none"));
    QFont face(QStringLiteral("Arial"));
    face.setStyleHint(QFont::SansSerif);
    face.setPointSize(10);
    face.setWeight(QFont::Normal);
    setFont(face);
    set_colours(*this, bar_colour, bar_colour);
    // The bar takes no input.
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    move(0, 0);
    Resize(Width, Height);
}

void ucst_3d_meter::static_text::Resize(int32_t newwidth, int32_t newheight) {
    Width = newwidth;
    Height = newheight;
    resize(units_to_pixels(QSize(std::max(newwidth, 0), std::max(newheight, 0))));
}

ucst_3d_meter::ucst_3d_meter(QWidget* parent) : QWidget(parent), st_bar(new static_text(this)) {
    apply_backcolor();
    Resize(width_units_, height_units_);
}

ucst_3d_meter::~ucst_3d_meter() = default;

int32_t ucst_3d_meter::Resize(int32_t newwidth, int32_t newheight) {
    width_units_ = std::max(newwidth, 0);
    height_units_ = std::max(newheight, 0);
    resize(units_to_pixels(QSize(width_units_, height_units_)));
    // A hidden widget hears of its new size only when it shows.
    ue_resize(0, static_cast<int16_t>(width_units_), static_cast<int16_t>(height_units_));
    return 1;
}

void ucst_3d_meter::constructor() {
    apply_backcolor();
    ue_resize(0, static_cast<int16_t>(width_units_), static_cast<int16_t>(height_units_));
}

void ucst_3d_meter::uf_set_position(int16_t ai_value, int16_t ai_maximum) {
    // No value, not even 0, lies below a maximum under 1: such a call changes
    // nothing at all.
    if (ai_maximum < least_maximum)
        return;
    if (ai_maximum <= greatest_maximum)
        ii_maximum = ai_maximum;
    // The value is measured against the maximum the meter holds, so the bar
    // never runs past the meter; the maximum itself fills it.
    ii_value = std::clamp<int16_t>(ai_value, 0, ii_maximum);
    st_bar->Resize(bar_width(ii_value, ii_maximum), st_bar->Height);
}

int32_t ucst_3d_meter::ue_resize(uint32_t, int16_t, int16_t) {
    const bool in_range = ii_maximum >= 1 && ii_value >= 1 && ii_value <= ii_maximum;
    st_bar->Resize(in_range ? bar_width(ii_value, ii_maximum) : 0, height_units_);
    return 0;
}

void ucst_3d_meter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size given in pixels (a layout, the user) becomes the size in units;
    // the units given to Resize stay as given when they are what shows.
    if (size() != units_to_pixels(QSize(width_units_, height_units_))) {
        width_units_ = pixels_to_units(width(), unit_conversion::x_pixels_to_units);
        height_units_ = pixels_to_units(height(), unit_conversion::y_pixels_to_units);
    }
    ue_resize(0, static_cast<int16_t>(width_units_), static_cast<int16_t>(height_units_));
}

int16_t ucst_3d_meter::bar_width(int32_t value, int32_t maximum) const {
    // The product of width and value, the share in double precision,
    // truncated toward zero.
    const int64_t product = int64_t{width_units_} * value;
    const double share = std::trunc(static_cast<double>(product) / maximum);
    return static_cast<int16_t>(std::clamp(share, 0.0, 32767.0));
}

void ucst_3d_meter::apply_backcolor() {
    set_colours(*this, BackColor, 33554432);
}

}  // namespace tarnvik
