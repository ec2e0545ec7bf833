#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace tarnvik {

// Whole numbers from floating values that come from definitions and
// expressions a user writes: such a value may be infinite, not a number, or
// far beyond any integer type, and converting it to an integer as it is would
// be undefined. These check first.

// Both ends of Int's range as doubles: the lowest value and one past the
// highest. Each is zero or a power of two, so exact.
template <std::integral Int>
double dw_range_low() {
    return std::numeric_limits<Int>::is_signed ? -std::ldexp(1.0, std::numeric_limits<Int>::digits)
                                               : 0.0;
}
template <std::integral Int>
double dw_range_end() {
    return std::ldexp(1.0, std::numeric_limits<Int>::digits);
}

// The whole part of `d` (toward zero) when it fits Int; none for a value
// out of range, infinite or not a number.
template <std::integral Int>
std::optional<Int> dw_whole(double d) {
    const double whole = std::trunc(d);
    if (!(whole >= dw_range_low<Int>() && whole < dw_range_end<Int>()))  // NaN fails too
        return std::nullopt;
    return static_cast<Int>(whole);
}

// `d` rounded to the nearest Int and held within Int's range; `if_nan` for a
// value that is not a number. For geometry, where the nearest size that can
// be drawn is the right answer.
template <std::integral Int>
Int dw_clamped(double d, Int if_nan = 0) {
    if (std::isnan(d))
        return if_nan;
    const double r = std::round(d);
    if (r < dw_range_low<Int>())
        return std::numeric_limits<Int>::min();
    if (r >= dw_range_end<Int>())
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

// A length or place in pixels worked out from definition numbers, held to
// what a screen or page could show (2^24 either way, so that sums of a few
// still fit an int); 0 for a value that is not a number.
inline double dw_drawable(double px) {
    constexpr double limit = 1 << 24;
    return std::isnan(px) ? 0.0 : std::clamp(px, -limit, limit);
}

}  // namespace tarnvik
