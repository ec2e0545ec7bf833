// Colour numbers of list definitions as colours.
#include "runtime/datawindow/dw_color.h"

#include <gtest/gtest.h>

using namespace tarnvik;

TEST(dw_color, numbers_and_system_codes_become_palette_colours) {
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(1, 2, 3));
    palette.setColor(QPalette::Button, QColor(4, 5, 6));
    palette.setColor(QPalette::Base, QColor(7, 8, 9));
    palette.setColor(QPalette::Highlight, QColor(10, 11, 12));
    struct Case {
        const char* code;
        std::optional<QColor> colour;
    };
    const Case cases[] = {
        {"255", QColor(255, 0, 0)},         // red in the low byte
        {"16711680", QColor(0, 0, 255)},    // blue in the third byte
        {"33554432", QColor(1, 2, 3)},      // window text
        {"67108864", QColor(4, 5, 6)},      // button face
        {"1073741824", QColor(7, 8, 9)},    // window background
        {"134217741", QColor(10, 11, 12)},  // system colour 13: highlight
        {"536870912", std::nullopt},        // transparent
        {"553648127", std::nullopt},        // transparent, with the low bits set
        {"-1", std::nullopt},
        {"red", QColor(Qt::green)},  // no number: the fallback
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(dw_color(QString::fromLatin1(c.code), palette, QColor(Qt::green)), c.colour);
    }
}
