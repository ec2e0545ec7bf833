#pragma once

// Pictures compared pixel for pixel, for the tests that hold one way of
// drawing against another.

#include <QImage>

namespace tarnvik::test {

// The number of pixels in which `a` and `b` differ; -1 when their sizes do.
inline int differing_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

}  // namespace tarnvik::test
