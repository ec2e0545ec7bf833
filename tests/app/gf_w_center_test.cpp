/*
 * Checks the result code and position that center_position gives for windows of several types and
 * sizes. Each case copies one base layout, a 3000 by 2000 screen with a 2000 by 1000 client area
 * whose top is at 100, and changes only what it tests. No real window is involved: the input is
 * plain numbers.
 */
#include <gtest/gtest.h>

#include "app/gf_w_center.h"

namespace tarnvik {

TEST(gf_w_center, places_a_window_by_type_sheet_and_fit) {
    center_input base;
    base.screen_width = 3000;
    base.screen_height = 2000;
    base.client_width = 2000;
    base.client_height = 1000;
    base.client_top = 100;
    // An empty position means the window is not to be moved.
    struct Case {
        const char* name;
        center_input in;
        int16_t result;
        std::optional<QPoint> position;
    };
    auto with = [&](auto change) {
        center_input in = base;
        change(in);
        return in;
    };
    const Case cases[] = {
        {"no frame: on the screen, no fit test, never off its top left", with([](center_input& in) {
             // Across, (3000 - 4000) / 2 = -500 is raised to 0; down, (2000 - 5) / 2 = 997.5 is
             // cut to 997.
             in.has_frame = false;
             in.width = 4000;
             in.height = 5;
         }),
         -2, QPoint(0, 997)},
        {"no frame: odd difference halves toward zero", with([](center_input& in) {
             // Both halves, 5 / 2, are cut to 2.
             in.has_frame = false;
             in.width = 2995;
             in.height = 1995;
         }),
         -2, QPoint(2, 2)},
        {"maximized: not moved", with([](center_input& in) { in.state = window_state::maximized; }),
         -2, std::nullopt},
        {"environment unknown", with([](center_input& in) { in.environment_ok = false; }), 0,
         std::nullopt},
        {"response exactly the screen", with([](center_input& in) {
             in.type = window_type::response;
             in.width = 3000;
             in.height = 2000;
         }),
         1, QPoint(0, 0)},
        {"response one unit too wide", with([](center_input& in) {
             // One unit over gives -1 and the corner (1, 1) on both axes, though a height of 10
             // would fit.
             in.type = window_type::response;
             in.width = 3001;
             in.height = 10;
         }),
         -1, QPoint(1, 1)},
        {"active main sheet centred in the client area", with([](center_input& in) {
             // Across (2000 - 1000) / 2 = 500, down (1000 - 500) / 2 = 250, without the client
             // top.
             in.is_active_sheet = true;
             in.width = 1000;
             in.height = 500;
         }),
         1, QPoint(500, 250)},
        {"child not the active sheet: client top added", with([](center_input& in) {
             // Same size as the active sheet above, but down it is 100 + 250 = 350.
             in.type = window_type::child;
             in.width = 1000;
             in.height = 500;
         }),
         1, QPoint(500, 350)},
        {"child too tall", with([](center_input& in) {
             // The limit here is the client height of 1000, not the screen's 2000; the fallback is
             // 1 across and the client top, 100, down.
             in.type = window_type::child;
             in.width = 10;
             in.height = 1001;
         }),
         -1, QPoint(1, 100)},
        {"mdi larger than the screen", with([](center_input& in) {
             in.type = window_type::mdi;
             in.width = 3001;
         }),
         -1, QPoint(1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const center_outcome outcome = center_position(c.in);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.position, c.position);
    }
}

}  // namespace tarnvik
