#include "print/preview_fit.h"

#include <gtest/gtest.h>

namespace tarnvik {
namespace {

TEST(preview_fit, fit_zoom_is_the_whole_percent_that_still_fits) {
    struct Case {
        int32_t control, reserve, page;
        std::optional<int32_t> zoom;
    };
    const Case cases[] = {
        {1139, 17, 1122, 100},        // (1139 - 17) / 1122 = 100 %
        {578, 17, 1122, 50},          // 561 / 1122
        {577, 17, 1122, 49},          // 560 / 1122 = 49.9: the page still fits at 49
        {1175, 53, 1122, 100},        // rulers shown: 36 + 17 pixels reserved
        {200, 17, 1122, 16},          // 183 / 1122 = 16.3
        {120, 17, 1122, 10},          // 103 / 1122 = 9.2: no smaller than 10
        {17, 17, 1122, 10},           // no room at all
        {5, 53, 1122, 10},            // less than the reserve: not a positive share of it
        {6000, 17, 1122, 400},        // 533 %: no larger than 400
        {1139, 17, 0, std::nullopt},  // a page of no length gives no zoom
        {1139, 17, -4, std::nullopt},
        // Sizes beyond 16 bits: 70017 - 17 = 70000 of 35000
        {70017, 17, 35000, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.reserve << " " << c.page);
        EXPECT_EQ(fit_zoom(c.control, c.reserve, c.page), c.zoom);
    }
}

TEST(preview_fit, landscape_exchanges_the_sides_and_an_unknown_orientation_gives_none) {
    const QSizeF a4(794, 1123);
    EXPECT_EQ(oriented_page(a4, QStringLiteral("0")), a4);
    EXPECT_EQ(oriented_page(a4, QStringLiteral("2")), a4);
    EXPECT_EQ(oriented_page(a4, QStringLiteral("1")), QSizeF(1123, 794));
    // The exact text counts: no blanks, no other answers.
    EXPECT_EQ(oriented_page(a4, QStringLiteral("!")), std::nullopt);
    EXPECT_EQ(oriented_page(a4, QStringLiteral(" 1")), std::nullopt);
    EXPECT_EQ(oriented_page(a4, QString()), std::nullopt);
}

}  // namespace
}  // namespace tarnvik
