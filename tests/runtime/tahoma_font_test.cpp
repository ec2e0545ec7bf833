/*
 * Checks that tahoma_font() gives Tahoma at 8 points with a sans-serif hint, and turns a numeric
 * weight into one of two.
 */
#include <gtest/gtest.h>

#include "runtime/tahoma_font.h"

namespace tarnvik {

TEST(tahoma_font, is_tahoma_at_8_points_normal_or_bold) {
    struct Case {
        int weight;
        QFont::Weight expected;
    };
    // Bold starts at 700: 699 is still normal, and so is 0.
    const Case cases[] = {
        {400, QFont::Normal}, {0, QFont::Normal}, {699, QFont::Normal},
        {700, QFont::Bold},   {900, QFont::Bold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        const QFont font = tahoma_font(c.weight);
        EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(font.pointSize(), 8);
        EXPECT_EQ(font.styleHint(), QFont::SansSerif);
        EXPECT_EQ(font.weight(), c.expected);
    }
    // Leaving the weight out gives normal.
    EXPECT_EQ(tahoma_font().weight(), QFont::Normal);
}

}  // namespace tarnvik
