#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>

namespace tarnvik {

// A meter that shows a value against a maximum as a blue bar growing from its
// left edge. The bar `st_bar` is a static text as high as the meter whose width
// is the value's share of the meter's width.
//
// Sizes are the run time's window units: the meter and its bar keep them and
// show them in pixels through runtime/units, so the bar's width is worked out
// in the units the owner gave (a meter 1129 wide at 50 of 100 has a bar 564
// wide) and not from rounded pixels.
//
// The value is kept from 0 to the maximum, and the maximum fills the meter. A
// maximum above 9999 is not taken: the value is then measured against the
// maximum the meter holds. A maximum below 1 changes nothing at all.
class ucst_3d_meter : public QWidget {
    Q_OBJECT
public:
    // A static text whose size is kept in window units.
    class static_text : public QLabel {
    public:
        explicit static_text(QWidget* parent);
        // Sets the size in units and shows it in pixels; the place stays.
        void Resize(int32_t newwidth, int32_t newheight);
        int32_t Width = 457;
        int32_t Height = 68;
    };

    // The least and greatest maximum uf_set_position takes.
    static constexpr int16_t least_maximum = 1;
    static constexpr int16_t greatest_maximum = 9999;

    explicit ucst_3d_meter(QWidget* parent = nullptr);
    ~ucst_3d_meter() override;

    // The meter's size in units.
    int32_t Width() const { return width_units_; }
    int32_t Height() const { return height_units_; }
    // The run time's Resize: sets the size in units and shows it in pixels;
    // ue_resize follows. 1.
    int32_t Resize(int32_t newwidth, int32_t newheight);

    // The background, a run-time colour number (the button face at first).
    int32_t BackColor = 79741120;

    // The constructor event, run by the owner once it has placed and sized
    // the meter: sizes the bar (ue_resize).
    void constructor();

    // Takes `ai_maximum` when it lies from 1 to 9999, then shows `ai_value`,
    // kept from 0 to the maximum the meter holds. With `ai_maximum` below 1
    // the value, the maximum and the bar stay as they were.
    void uf_set_position(int16_t ai_value, int16_t ai_maximum);
    // After every change of the meter's size: the bar becomes as high as the
    // meter and as wide as the value's share of the meter's width. Reads the
    // meter's own size, not its arguments. 0.
    int32_t ue_resize(uint32_t sizetype, int16_t newwidth, int16_t newheight);

    // The value the bar shows, and the value that fills the meter.
    int16_t ii_value = 0;
    int16_t ii_maximum = 100;

    static_text* st_bar;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The bar's width for value `value` of `maximum`, in units.
    int16_t bar_width(int32_t value, int32_t maximum) const;
    void apply_backcolor();

    int32_t width_units_ = 1019;
    int32_t height_units_ = 140;
};

}  // namespace tarnvik
