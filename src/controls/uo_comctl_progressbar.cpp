#include "uo_comctl_progressbar.h"

#include <algorithm>
#include <limits>

#include "runtime/units.h"

namespace tarnvik {

namespace {

// The size the control is created with, in the run time's units.
constexpr int32_t created_width_units = 256;
constexpr int32_t created_height_units = 152;
// The time between two steps of the marquee that of_setmarquee asks for.
constexpr int32_t marquee_interval_ms = 100;

int32_t low_word(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

int32_t high_word(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) >> 16);
}

int32_t make_long(int32_t low, int32_t high) {
    return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) |
                                ((static_cast<uint32_t>(high) & 0xFFFFu) << 16));
}

// A sum that stays inside the 32-bit range instead of wrapping.
int32_t saturating_add(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

uo_comctl_progressbar::uo_comctl_progressbar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    resize(units_to_pixels(QSize(created_width_units, created_height_units)));
    show_state();
}

uo_comctl_progressbar::~uo_comctl_progressbar() = default;

void uo_comctl_progressbar::constructor() {
    backcolor = transparent_backcolor;
    // Transparent: nothing fills the bar's rectangle before the style draws.
    setAutoFillBackground(false);
}

int32_t uo_comctl_progressbar::of_stepit() {
    return send_message(pbm_stepit, 0, 0);
}

int32_t uo_comctl_progressbar::of_setstep(int32_t alstep) {
    return send_message(pbm_setstep, static_cast<uint32_t>(alstep), 0);
}

int32_t uo_comctl_progressbar::of_setrange(int16_t ailow, int16_t aihigh) {
    return send_message(pbm_setrange, 0, make_long(ailow, aihigh));
}

int32_t uo_comctl_progressbar::of_setpos(int32_t alpos) {
    return send_message(pbm_setpos, static_cast<uint32_t>(alpos), 0);
}

int32_t uo_comctl_progressbar::of_deltapos(int32_t alincrement) {
    return send_message(pbm_deltapos, static_cast<uint32_t>(alincrement), 0);
}

int32_t uo_comctl_progressbar::of_getpos() {
    return send_message(pbm_getpos, 0, 0);
}

void uo_comctl_progressbar::of_getrange(int16_t& ailow, int16_t& aihigh) {
    ailow = static_cast<int16_t>(send_message(pbm_getrange, 1, 0));
    aihigh = static_cast<int16_t>(send_message(pbm_getrange, 0, 0));
}

int16_t uo_comctl_progressbar::of_setmarquee(bool ab_flag) {
    return static_cast<int16_t>(send_message(pbm_setmarquee, ab_flag ? 1 : 0, marquee_interval_ms));
}

int32_t uo_comctl_progressbar::send_message(uint32_t msg, uint32_t wparam, int32_t lparam) {
    const auto signed_wparam = static_cast<int32_t>(wparam);
    switch (msg) {
        case pbm_setrange: {
            const int32_t previous = make_long(low_, high_);
            low_ = low_word(lparam);
            high_ = high_word(lparam);
            coerce_position();
            show_state();
            return previous;
        }
        case pbm_getrange:
            return wparam != 0 ? low_ : high_;
        case pbm_setpos: {
            const int32_t previous = position_;
            position_ = signed_wparam;
            coerce_position();
            show_state();
            return previous;
        }
        case pbm_deltapos: {
            const int32_t previous = position_;
            position_ = saturating_add(position_, signed_wparam);
            coerce_position();
            show_state();
            return previous;
        }
        case pbm_setstep: {
            const int32_t previous = step_;
            step_ = signed_wparam;
            return previous;
        }
        case pbm_stepit: {
            const int32_t previous = position_;
            position_ = saturating_add(position_, step_);
            // Past the end the bar starts over from the beginning.
            if (position_ > high_)
                position_ = low_;
            coerce_position();
            show_state();
            return previous;
        }
        case pbm_getpos:
            return position_;
        case pbm_setmarquee:
            marquee_ = wparam != 0;
            show_state();
            return marquee_ ? 1 : 0;
        default:
            return 0;
    }
}

void uo_comctl_progressbar::coerce_position() {
    // A range whose high limit lies below the low one holds only the low one.
    position_ = std::clamp(position_, low_, std::max(low_, high_));
}

void uo_comctl_progressbar::show_state() {
    if (marquee_ && (style & pbs_marquee) != 0) {
        // A range of 0 to 0 is the bar's busy animation.
        setRange(0, 0);
        return;
    }
    if (high_ > low_) {
        setRange(low_, high_);
        setValue(position_);
    } else {
        // An empty range shows an empty bar (0 to 0 would be the busy
        // animation).
        setRange(0, 1);
        setValue(0);
    }
}

}  // namespace tarnvik
