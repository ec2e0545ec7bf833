/*
 * Checks two progress displays: a status widget with a bar and a cancel button, and a popup with a
 * value line and a meter. Both hold the drawn position within its range while the text follows the
 * value as given, and both drop the text at zero or below. Each table runs on one widget, so a
 * case starts from what the case before it left.
 */
#include "print/w_printpreview_status.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "controls/ucst_3d_meter.h"
#include "print/w_print_status_popup.h"

namespace tarnvik {
namespace {

TEST(w_printpreview_status, the_bar_shows_the_value_s_share_and_hides_its_text_at_zero) {
    w_printpreview_status status;
    // As opened: an empty bar without text.
    EXPECT_FALSE(status.dw_progress->isTextVisible());
    EXPECT_EQ(status.dw_progress->value(), 0);
    struct Case {
        int32_t value, maximum;
        int bar;          // the bar's position
        int bar_maximum;  // the bar's range end
        QString text;     // "" when no text shows
    };
    const Case cases[] = {
        {50, 100, 50, 100, QStringLiteral("50%")},
        {51, 100, 51, 100, QStringLiteral("51%")},
        {3, 12, 3, 12, QStringLiteral("25%")},  // 300 / 12
        {0, 100, 0, 100, QString()},
        {-1, 100, 0, 100, QString()},
        {250, 100, 100, 100, QStringLiteral("250%")},  // the text has no upper bound
        {5, 0, 5, 100, QStringLiteral("5%")},          // no maximum: 100
    };
    // The order counts: 0 comes after 25%, so text already showing has to be hidden again, and 250
    // after -1 has to bring it back.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
        status.wf_set_progress(c.value, c.maximum);
        EXPECT_EQ(status.dw_progress->value(), c.bar);
        EXPECT_EQ(status.dw_progress->maximum(), c.bar_maximum);
        EXPECT_EQ(status.dw_progress->isTextVisible(), !c.text.isEmpty());
        // QProgressBar::text() does not depend on whether the text is visible, so it is compared
        // only where some should show.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(status.dw_progress->text(), c.text);
        }
    }
}

TEST(w_printpreview_status, cancel_shows_only_while_asked_and_a_click_requests_it) {
    w_printpreview_status status;
    // A child's isVisible() stays false until its window is shown, whatever was set on the child.
    status.show();
    EXPECT_FALSE(status.cb_cancel->isVisible());
    status.set_cancel_visible(true);
    ASSERT_TRUE(status.cb_cancel->isVisible());
    QSignalSpy cancelled(&status, &w_printpreview_status::cancel_requested);
    QTest::mouseClick(status.cb_cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    status.set_cancel_visible(false);
    EXPECT_FALSE(status.cb_cancel->isVisible());
}

TEST(w_print_status_popup, the_value_line_shows_the_value_with_its_suffix) {
    QWidget owner;
    auto* popup = new w_print_status_popup(&owner);
    // Nothing here calls show(): the popup is visible once constructed, even though its owner is
    // not.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(popup->st_hinweis->text(), QString());
    EXPECT_EQ(popup->st_prozent->text(), QString());
    struct Case {
        int16_t value, maximum;
        QString line;
        int16_t meter_value;
    };
    const Case cases[] = {
        {1, 100, QStringLiteral("1 %"), 1},       {0, 100, QString(), 0},
        {250, 100, QStringLiteral("250 %"), 100},  // the line has no upper bound
        {42, 100, QStringLiteral("42 %"), 42},    {-3, 100, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        popup->wf_set_progress(c.value, c.maximum);
        EXPECT_EQ(popup->st_prozent->text(), c.line);
        // 250 of 100 reads "250 %" but leaves the meter at 100; -3 puts it at 0.
        EXPECT_EQ(popup->uo_3d_meter->ii_value, c.meter_value);
    }
    // A new suffix waits for the next value.
    popup->wf_set_step_text(QStringLiteral(" pages"));
    // Empty because the last case was -3; a positive last case would leave its line here.
    EXPECT_EQ(popup->st_prozent->text(), QString());
    EXPECT_EQ(popup->ue_set_progress(7, 10), 1);
    // The line takes the value itself, not its share of 10, and the suffix brings its own blank.
    EXPECT_EQ(popup->st_prozent->text(), QStringLiteral("7 pages"));
    popup->wf_set_statustext(QStringLiteral("Finished"));
    EXPECT_EQ(popup->st_hinweis->text(), QStringLiteral("Finished"));
}

}  // namespace
}  // namespace tarnvik
