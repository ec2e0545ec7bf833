/*
 * Checks a progress bar that keeps two views in step: the range and position its window answers
 * through send_message, and the minimum, maximum and value the Qt bar displays. The tests drive it
 * through the of_ methods or raw messages, then read back one view or both. The views part on
 * purpose while the marquee runs, when the Qt side is 0..0 and the window still holds the real
 * numbers. Style bits are set before constructor() is called, and the marquee is switched on after
 * it. The last test places the bar inside a status bar and checks visibility and geometry.
 */
#include "controls/uo_comctl_progressbar.h"

#include <gtest/gtest.h>
#include <QWidget>
#include <cmath>
#include <memory>
#include <optional>

#include "controls/uo_comctl_statusbar.h"
#include "runtime/units.h"
#include "support/settle.h"

namespace tarnvik {
namespace {

// Limits are held in 32 bits because the window can answer 65535 or 32768, which an int16_t would
// turn into -1 or -32768. The defaulted comparison lets EXPECT_EQ check both limits at once.
struct range {
    int32_t low, high;
    bool operator==(const range&) const = default;
};

// The range as the window answers it, whole (not cut to 16 bits).
range window_range(uo_comctl_progressbar& bar) {
    // The first argument picks the limit: 1 answers the low one, 0 the high one.
    return {bar.send_message(uo_comctl_progressbar::pbm_getrange, 1, 0),
            bar.send_message(uo_comctl_progressbar::pbm_getrange, 0, 0)};
}

TEST(uo_comctl_progressbar, starts_with_the_window_defaults_and_its_size_in_units) {
    uo_comctl_progressbar bar;
    EXPECT_EQ(bar.style, 1174405120);
    EXPECT_EQ(bar.backcolor, 0);
    EXPECT_EQ(window_range(bar), (range{0, 100}));
    EXPECT_EQ(bar.of_getpos(), 0);
    EXPECT_EQ(bar.of_setstep(10), 10);  // the step starts at 10
    EXPECT_FALSE(bar.isTextVisible());
    // 256 by 152 units: 7/32 of a pixel across and 1/4 down per unit at 96 dpi.
    const double scale = screen_dpi_scale();
    // At a scale of 1 this comes to 56 by 38 pixels: 256 * 7 / 32 and 152 / 4. The scale is
    // applied before rounding, so a fractional scale is rounded once.
    EXPECT_EQ(bar.size(), QSize(static_cast<int>(std::lround(256 * 7.0 / 32 * scale)),
                                static_cast<int>(std::lround(152 / 4.0 * scale))));
}

TEST(uo_comctl_progressbar, each_operation_answers_what_the_window_held_before) {
    // One bar serves the whole table, so each row starts from the state the row before it left.
    // Adding, removing or moving a row changes the answers expected further down.
    uo_comctl_progressbar bar;
    enum class op { setrange, setpos, deltapos, setstep, stepit, getpos };
    // Only setrange reads b; stepit and getpos read neither a nor b, so those rows carry zeros.
    struct Case {
        const char* what;
        op operation;
        int32_t a, b;
        int32_t answer;
        int32_t position;  // afterwards
        range limits;      // afterwards
    };
    // Setting and adding stop at a limit, but stepping wraps: from 44 a step of 7 would reach 51,
    // past 50, so the position becomes 10 and not 50. In the last row the previous range 65535..10
    // packs as 10 * 65536 + 65535 = 720895, and the position 65535 is pulled down to the new high
    // limit 32768.
    const Case cases[] = {
        // The previous range, low limit in the low word: 0 + 100 * 65536.
        {"range 0..100 over the default", op::setrange, 0, 100, 6553600, 0, {0, 100}},
        {"range 10..50 pulls the position up", op::setrange, 10, 50, 6553600, 10, {10, 50}},
        {"set 30", op::setpos, 30, 0, 10, 30, {10, 50}},
        {"set past the high limit stops there", op::setpos, 80, 0, 30, 50, {10, 50}},
        {"set below the low limit stops there", op::setpos, -5, 0, 50, 10, {10, 50}},
        {"delta +25", op::deltapos, 25, 0, 10, 35, {10, 50}},
        {"delta -100 stops at the low limit", op::deltapos, -100, 0, 35, 10, {10, 50}},
        {"delta +20", op::deltapos, 20, 0, 10, 30, {10, 50}},
        {"step 7 answers the first step", op::setstep, 7, 0, 10, 30, {10, 50}},
        {"step it", op::stepit, 0, 0, 30, 37, {10, 50}},
        {"step it again", op::stepit, 0, 0, 37, 44, {10, 50}},
        {"step past the end starts over at the low limit", op::stepit, 0, 0, 44, 10, {10, 50}},
        {"get", op::getpos, 0, 0, 10, 10, {10, 50}},
        // 10 + 50 * 65536.
        {"range back to 0..100", op::setrange, 0, 100, 3276810, 10, {0, 100}},
        // Each limit is a 16-bit word: -1 is 65535, and a range whose high limit
        // lies below its low one holds the low one only.
        {"range -1..10", op::setrange, -1, 10, 6553600, 65535, {65535, 10}},
        {"range 0..-32768 reaches 32768", op::setrange, 0, -32768, 720895, 32768, {0, 32768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t answer = 0;
        switch (c.operation) {
            case op::setrange:
                // The method takes 16-bit limits, and the values in the setrange rows all fit, so
                // these casts lose nothing. The widening to 65535 or 32768 seen in the results
                // happens after the call.
                answer = bar.of_setrange(static_cast<int16_t>(c.a), static_cast<int16_t>(c.b));
                break;
            case op::setpos:
                answer = bar.of_setpos(c.a);
                break;
            case op::deltapos:
                answer = bar.of_deltapos(c.a);
                break;
            case op::setstep:
                answer = bar.of_setstep(c.a);
                break;
            case op::stepit:
                answer = bar.of_stepit();
                break;
            case op::getpos:
                answer = bar.of_getpos();
                break;
        }
        EXPECT_EQ(answer, c.answer);
        // The position is read by message, not with of_getpos, so a row fails if the method
        // answers correctly but leaves the window in the wrong state.
        EXPECT_EQ(bar.send_message(uo_comctl_progressbar::pbm_getpos, 0, 0), c.position);
        EXPECT_EQ(window_range(bar), c.limits);
    }
}

// A negative low limit is the delicate case. If -1 were widened with its sign and combined with 10
// << 16, it would fill the high word too and lose the 10; it has to be cut to 0xFFFF first.
TEST(uo_comctl_progressbar, of_setrange_packs_the_limits_into_words_as_the_message_carries_them) {
    struct Case {
        int16_t low, high;
        int32_t lparam;  // the same range sent directly
    };
    const Case cases[] = {
        {0, 100, 6553600},     // low word 0, high word 100
        {-1, 10, 0x000AFFFF},  // low word 0xFFFF, high word 10
        {5, -2, static_cast<int32_t>(0xFFFE0005u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lparam);
        uo_comctl_progressbar by_operation;
        uo_comctl_progressbar by_message;
        by_operation.of_setrange(c.low, c.high);
        by_message.send_message(uo_comctl_progressbar::pbm_setrange, 0, c.lparam);
        // Comparing the whole limits matters here, since of_getrange would cut them to 16 bits.
        EXPECT_EQ(window_range(by_operation), window_range(by_message));
    }
}

TEST(uo_comctl_progressbar, of_getrange_keeps_the_low_16_bits_of_each_limit) {
    struct Case {
        int32_t lparam;
        int16_t low, high;
    };
    const Case cases[] = {
        {6553600, 0, 100},
        {static_cast<int32_t>(0x80000000u), 0, -32768},  // 32768 comes back negative
        {static_cast<int32_t>(0xFFFF0001u), 1, -1},      // 65535 as -1
        {0x000AFFFF, -1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lparam);
        uo_comctl_progressbar bar;
        bar.send_message(uo_comctl_progressbar::pbm_setrange, 0, c.lparam);
        // No row expects 7, so an output that of_getrange fails to write shows up as a mismatch.
        int16_t low = 7, high = 7;
        bar.of_getrange(low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(uo_comctl_progressbar, the_bar_shows_its_range_and_position) {
    uo_comctl_progressbar bar;
    bar.of_setrange(20, 220);
    bar.of_setpos(70);
    EXPECT_EQ(bar.minimum(), 20);
    EXPECT_EQ(bar.maximum(), 220);
    EXPECT_EQ(bar.value(), 70);
    // An empty range is an empty bar, never the busy animation.
    bar.of_setrange(0, 0);
    // Qt draws the busy animation when minimum and maximum are both 0, so the window's range 0..0
    // can't be passed on as it is. The test leaves open which other limits the bar uses, asking
    // only that the value sits at the minimum.
    EXPECT_FALSE(bar.minimum() == 0 && bar.maximum() == 0);
    EXPECT_EQ(bar.value(), bar.minimum());
}

TEST(uo_comctl_progressbar, the_marquee_runs_only_with_the_marquee_style_and_gives_back_the_range) {
    struct Case {
        const char* what;
        int32_t style;
        bool busy;  // the busy animation while the marquee is on
    };
    // The two busy rows are those with bit 8 set; bits 1 and 4 alone don't start the animation.
    const Case cases[] = {
        {"the search sheet's style", 0x46000008, true},
        {"marquee with the smooth bit", 0x46000000 | 8 | 1, true},
        {"the class's own style", 0x46000000, false},
        {"smooth and vertical, no marquee", 0x46000000 | 1 | 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uo_comctl_progressbar bar;
        // The style has to be in place before constructor() runs, as the owner would have set it.
        bar.style = c.style;
        bar.constructor();
        bar.of_setrange(0, 200);
        bar.of_setpos(50);

        EXPECT_EQ(bar.of_setmarquee(true), 1);  // answered with or without the style
        EXPECT_TRUE(bar.marquee_on());
        EXPECT_EQ(bar.minimum() == 0 && bar.maximum() == 0, c.busy);
        // Without the style the marquee counts as on, yet the displayed range and value stay as
        // they were.
        if (!c.busy) {
            EXPECT_EQ(bar.maximum(), 200);
            EXPECT_EQ(bar.value(), 50);
        }
        // The window keeps its range and position while the marquee runs.
        EXPECT_EQ(window_range(bar), (range{0, 200}));
        EXPECT_EQ(bar.of_getpos(), 50);

        // Switching off answers 0 and must bring back 0..200 and 50 on the Qt side, including in
        // the busy rows, where its limits had been 0..0.
        EXPECT_EQ(bar.of_setmarquee(false), 0);
        EXPECT_FALSE(bar.marquee_on());
        EXPECT_EQ(bar.minimum(), 0);
        EXPECT_EQ(bar.maximum(), 200);
        EXPECT_EQ(bar.value(), 50);
    }
}

TEST(uo_comctl_progressbar, a_position_set_while_the_marquee_runs_shows_when_it_stops) {
    uo_comctl_progressbar bar;
    bar.style |= uo_comctl_progressbar::pbs_marquee;
    bar.constructor();
    bar.of_setmarquee(true);
    // Both calls arrive while the bar is busy, so they must reach the window's state without
    // touching the displayed 0..0. Passing them straight on to Qt would end the animation early.
    bar.of_setrange(0, 10);
    bar.of_setpos(4);
    EXPECT_TRUE(bar.minimum() == 0 && bar.maximum() == 0);  // still busy
    bar.of_setmarquee(false);
    EXPECT_EQ(bar.maximum(), 10);
    EXPECT_EQ(bar.value(), 4);
}

TEST(uo_comctl_progressbar, constructor_makes_the_background_transparent_whatever_the_owner_set) {
    // The empty entry leaves the bar's colour as it was created; the trace prints -1 for it.
    const std::optional<int32_t> owner_colours[] = {std::nullopt, 67108864, 255};
    for (const auto& colour : owner_colours) {
        SCOPED_TRACE(colour.value_or(-1));
        uo_comctl_progressbar bar;
        if (colour) {
            bar.backcolor = *colour;
            // Turned on first so that the later check proves constructor() switches it off, and
            // doesn't merely find it off already.
            bar.setAutoFillBackground(true);
        }
        bar.constructor();
        EXPECT_EQ(bar.backcolor, 536870912);
        EXPECT_FALSE(bar.autoFillBackground());
    }
}

// The object search sheet's placing: the bar made on the sheet, then made a
// child of the status bar and moved into a part. It shows there whether the
// sheet was already shown or not, and a bar the owner hid stays hidden.
TEST(uo_comctl_progressbar, shows_inside_the_status_bar_part_it_is_moved_into) {
    // Qt hides a widget when its parent changes, and a child made on a visible parent stays hidden
    // until it is shown. The three moments cover these paths, because showing the sheet afterwards
    // doesn't by itself reveal such a bar in a status bar that is already visible.
    enum class when { before_show, after_show, made_after_show };
    struct Case {
        const char* what;
        when placed;
        bool hidden_by_owner;
        bool visible;
    };
    const Case cases[] = {
        {"placed before the sheet shows", when::before_show, false, true},
        {"placed into a shown status bar", when::after_show, false, true},
        {"made on a shown sheet, then placed", when::made_after_show, false, true},
        {"hidden by its owner", when::after_show, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet owns the status bar and the bar through Qt's parent links, so the raw pointers
        // below need no delete. After the move the bar belongs to the status bar, which the sheet
        // still destroys, even when an ASSERT leaves the test early.
        auto sheet = std::make_unique<QWidget>();
        sheet->resize(600, 300);
        auto* status = new uo_comctl_statusbar(sheet.get());
        status->Resize(-1, -1);
        ASSERT_TRUE(status->of_setparts({300, -1}));
        uo_comctl_progressbar* bar = nullptr;
        if (c.placed != when::made_after_show)
            bar = new uo_comctl_progressbar(sheet.get());
        if (c.placed != when::before_show) {
            sheet->show();
            test::settle();
        }
        if (bar == nullptr)
            bar = new uo_comctl_progressbar(sheet.get());
        bar->style |= uo_comctl_progressbar::pbs_marquee;
        bar->constructor();
        // An explicit hide() is remembered by Qt, which sets this case apart from a bar that is
        // merely hidden by the move to a new parent.
        if (c.hidden_by_owner)
            bar->hide();

        // The answer is the former parent, so it must be the sheet and not the status bar.
        EXPECT_EQ(uo_comctl_statusbar::setparent(bar, status), sheet.get());
        int32_t top = 0, left = 0, right = 0, bottom = 0;
        // The edges come back in the order top, left, right, bottom. They are asserted because the
        // placing below would otherwise go on with zeros.
        ASSERT_TRUE(status->of_getrect(1, top, left, right, bottom));
        // Takes a width and height, not the right and bottom edges, hence the subtractions. The
        // position is relative to the status bar, so the bar must already be its child.
        ASSERT_TRUE(
            uo_comctl_statusbar::movewindow(bar, left, top, right - left, bottom - top, true));
        bar->of_setmarquee(true);
        sheet->show();
        test::settle();

        EXPECT_EQ(bar->parentWidget(), status);
        EXPECT_EQ(bar->isVisible(), c.visible);
        // Checked for the hidden bar as well: being hidden must not stop it from being placed.
        EXPECT_EQ(bar->geometry(), QRect(left, top, right - left, bottom - top));
        if (c.visible) {
            // childAt skips hidden widgets and finds the topmost one, so this shows that nothing
            // else in the status bar covers the bar at that point.
            EXPECT_EQ(status->childAt(left + 10, top + 2), bar);
        }
    }
}

}  // namespace
}  // namespace tarnvik
