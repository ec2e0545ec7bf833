/*
 * Exercises a status bar control through its public calls: where it lies in its window, how it
 * divides into parts, which text and style a part keeps, and what it paints. A test makes its own
 * window and bar, sets parts and texts, and then reads back rectangles, strings, accessible names
 * or the pixels of a rendered image. Edges and texts are addressed by part index, so a part has to
 * exist before its text is set. Expected heights and colours are taken from the bar's own font,
 * height and palette, so the checks follow the platform's style.
 */
#include "controls/uo_comctl_statusbar.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QSizeGrip>
#include <QWidget>
#include <memory>

namespace tarnvik {
namespace {

// A window with a status bar on it, as the sheets place one.
struct bar_on_window {
    // The window owns the bar: it is passed to the bar as parent, so the raw pointer below is
    // never deleted here and is good only while the window lives.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    uo_comctl_statusbar* bar = nullptr;

    explicit bar_on_window(int width = 500, int height = 300) {
        window->resize(width, height);
        bar = new uo_comctl_statusbar(window.get());
        // Gives the bar its first geometry. Resize takes the place from the window and not from
        // its arguments, so tests can read rectangles straight after construction.
        bar->Resize(-1, -1);
    }

    QImage render() const {
        QImage image(bar->size(), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels. With this fill, a spot the bar leaves unpainted
        // comes out magenta, which differs from the background and so counts as ink.
        image.fill(Qt::magenta);
        bar->render(&image);
        return image;
    }
};

struct part_rect {
    // The order is that of of_getrect's output arguments, not QRect's. Right and bottom are
    // exclusive: a part ending at 100 has its last pixel column at 99.
    int32_t top, left, right, bottom;
    bool operator==(const part_rect&) const = default;
};

part_rect rect_of(uo_comctl_statusbar& bar, int32_t part) {
    // The -7s mark fields that were not written. If of_getrect refuses the part, the test goes on
    // and the comparison shows them.
    part_rect r{-7, -7, -7, -7};
    EXPECT_TRUE(bar.of_getrect(part, r.top, r.left, r.right, r.bottom)) << "part " << part;
    return r;
}

// Whether any pixel inside `area` differs from the bar's background.
bool has_ink(const QImage& image, const QRect& area, QRgb background) {
    // QRect's bottom() and right() are the last row and column inside it, hence <=. An area 20
    // wide from x 6 covers columns 6 to 25.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

TEST(uo_comctl_statusbar, lies_along_the_bottom_edge_of_its_window_at_its_own_height) {
    bar_on_window w(500, 300);
    // The text's height, a pixel of frame and of margin on each side of it,
    // and the border of two pixels above the parts; at least the grip's 18.
    const int text_height = QFontMetrics(w.bar->font()).height() + 4;
    // With a font 13 high the text needs 17, the grip's 18 wins and the bar is 20 high; with a
    // font 16 high the text needs 20 and the bar is 22.
    const int expected = std::max(text_height, 18) + 2;
    EXPECT_EQ(w.bar->geometry(), QRect(0, 300 - expected, 500, expected));

    // The window grows: the bar follows at the next Resize, whatever size it
    // is asked for.
    w.window->resize(640, 480);
    w.bar->Resize(-1, -1);
    EXPECT_EQ(w.bar->geometry(), QRect(0, 480 - expected, 640, expected));
    w.bar->Resize(10, 10);
    EXPECT_EQ(w.bar->geometry(), QRect(0, 480 - expected, 640, expected));

    // A minimum height applies from the next Resize on.
    w.bar->of_setminheight(40);
    EXPECT_EQ(w.bar->height(), expected);
    w.bar->Resize(-1, -1);
    // The minimum applies to the parts alone and the border of two comes on top, which gives 42.
    // This expects a font whose text needs no more than 40.
    EXPECT_EQ(w.bar->geometry(), QRect(0, 480 - 42, 640, 42));
}

TEST(uo_comctl_statusbar, parts_end_at_their_right_edges_and_minus_one_reaches_the_border) {
    bar_on_window w(500, 300);
    const int32_t h = w.bar->height();
    struct Case {
        // Edges are x positions within the bar, not widths. For {120, 240, -1}, part 1 starts at
        // 120 + 2 = 122 and ends at 240, and the -1 becomes the bar's width, 500.
        std::vector<int32_t> edges;
        std::vector<part_rect> rects;  // top, left, right, bottom
    };
    // Each part begins two pixels after the previous one ends; the parts
    // start two pixels below the bar's top.
    const Case cases[] = {
        {{-1}, {{2, 0, 500, h}}},
        {{120, 240, -1}, {{2, 0, 120, h}, {2, 122, 240, h}, {2, 242, 500, h}}},
        {{300, 400}, {{2, 0, 300, h}, {2, 302, 400, h}}},
    };
    // One bar serves all the cases, so each of_setparts also has to replace the edges of the case
    // before, be they fewer or more.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edges.size());
        ASSERT_TRUE(w.bar->of_setparts(c.edges));
        std::vector<int32_t> read;
        EXPECT_EQ(w.bar->of_getparts(read), static_cast<int32_t>(c.edges.size()));
        // The -1 is read back as it was set, not as the position it stands for in of_getrect.
        EXPECT_EQ(read, c.edges);
        for (size_t i = 0; i < c.rects.size(); ++i)
            EXPECT_EQ(rect_of(*w.bar, static_cast<int32_t>(i)), c.rects[i]) << "part " << i;
    }
}

// Part indexes run from 0 to 255, so 256 parts are the most accepted and 257 the first count
// refused. Reading the edges after both refusals shows that a refused call leaves the earlier
// parts in place.
TEST(uo_comctl_statusbar, refuses_no_parts_and_more_parts_than_a_byte_can_number) {
    bar_on_window w;
    ASSERT_TRUE(w.bar->of_setparts({100, -1}));
    EXPECT_FALSE(w.bar->of_setparts({}));
    EXPECT_FALSE(w.bar->of_setparts(std::vector<int32_t>(257, -1)));
    std::vector<int32_t> read;
    EXPECT_EQ(w.bar->of_getparts(read), 2);
    EXPECT_EQ(read, (std::vector<int32_t>{100, -1}));
    EXPECT_TRUE(w.bar->of_setparts(std::vector<int32_t>(256, -1)));
}

TEST(uo_comctl_statusbar, reading_the_parts_keeps_the_callers_further_elements) {
    bar_on_window w;
    ASSERT_TRUE(w.bar->of_setparts({100, -1}));
    // Only the first two elements are overwritten, so the 9 survives. The one-element vector
    // further down has to grow to two instead.
    std::vector<int32_t> longer{7, 7, 9};
    EXPECT_EQ(w.bar->of_getparts(longer), 2);
    EXPECT_EQ(longer, (std::vector<int32_t>{100, -1, 9}));
    std::vector<int32_t> shorter{5};
    EXPECT_EQ(w.bar->of_getparts(shorter), 2);
    EXPECT_EQ(shorter, (std::vector<int32_t>{100, -1}));
}

TEST(uo_comctl_statusbar, a_parts_text_and_style_come_back_as_set) {
    bar_on_window w;
    ASSERT_TRUE(w.bar->of_setparts({120, 240, -1}));
    struct Case {
        int16_t part, style;
        QString text;
        int32_t style_word;  // the high word of the length's answer
    };
    const Case cases[] = {
        {0, 0, QStringLiteral("Ready"), 0},
        {1, uo_comctl_statusbar::sbt_popout, QStringLiteral("12:3"), 512},
        {2, uo_comctl_statusbar::sbt_noborders, QStringLiteral("/tmp/a b"), 256},
        // Every character stays, also those outside Windows-1252.
        {2, uo_comctl_statusbar::sbt_rtlreading, QString::fromUtf8("\u20ac \u201e\u00a0\u0416"),
         1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(w.bar->of_settext(c.part, c.style, c.text));
        // The padding of 255 blanks must be gone afterwards: of_gettext replaces the whole string
        // and does not write over its beginning.
        QString read(255, QLatin1Char(' '));
        w.bar->of_gettext(c.part, read);
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(w.bar->of_gettextlength(c.part), c.text.size());
        // The message answers with the style in the high word and the length in the low word. For
        // "12:3" with sbt_popout that is 512 * 65536 + 4 = 33554436, while of_gettextlength gives
        // just the 4.
        EXPECT_EQ(w.bar->send_message(uo_comctl_statusbar::sb_gettextlength,
                                      static_cast<uint32_t>(c.part), 0),
                  (c.style_word << 16) | static_cast<int32_t>(c.text.size()));
    }
    // The parts that remain keep their texts when the parts change.
    ASSERT_TRUE(w.bar->of_setparts({200, -1}));
    QString read;
    w.bar->of_gettext(0, read);
    EXPECT_EQ(read, QStringLiteral("Ready"));
    w.bar->of_gettext(1, read);
    EXPECT_EQ(read, QStringLiteral("12:3"));
}

TEST(uo_comctl_statusbar, a_part_the_bar_does_not_have_takes_and_gives_nothing) {
    bar_on_window w;
    ASSERT_TRUE(w.bar->of_setparts({120, -1}));
    // Only parts 0 and 1 exist. The indexes tried are the first one past them, one that still fits
    // a byte, the first that does not, and a negative one.
    for (const int16_t part : {int16_t{2}, int16_t{200}, int16_t{256}, int16_t{-1}}) {
        SCOPED_TRACE(part);
        EXPECT_FALSE(w.bar->of_settext(part, 0, QStringLiteral("x")));
        // Outputs differ on a refused part: of_gettext empties the caller's string, whereas
        // of_getrect leaves the four numbers as they were.
        QString read(QStringLiteral("old"));
        w.bar->of_gettext(part, read);
        EXPECT_EQ(read, QString());
        EXPECT_EQ(w.bar->of_gettextlength(part), 0);
        part_rect r{-7, -7, -7, -7};
        EXPECT_FALSE(w.bar->of_getrect(part, r.top, r.left, r.right, r.bottom));
        EXPECT_EQ(r, (part_rect{-7, -7, -7, -7}));
    }
    // A part index of 256 would have landed on part 0, its high bit read as a style.
    QString read;
    w.bar->of_gettext(0, read);
    EXPECT_EQ(read, QString());
}

TEST(uo_comctl_statusbar, long_texts_are_read_whole_and_their_length_never_turns_negative) {
    bar_on_window w;
    // 40000 is above 32767, so as a signed 16-bit number it would read as 40000 - 65536 = -25536.
    const QString text(40000, QLatin1Char('x'));
    // No of_setparts comes first: a newly made bar already has a part 0 that takes text.
    ASSERT_TRUE(w.bar->of_settext(0, uo_comctl_statusbar::sbt_popout, text));
    QString read;
    w.bar->of_gettext(0, read);
    EXPECT_EQ(read, text);
    EXPECT_EQ(w.bar->of_gettextlength(0), 40000);
}

// These numbers agree with the part rectangles: the first part starts at x 0 and y 2, and the next
// one two pixels after its neighbour's edge.
TEST(uo_comctl_statusbar, borders_are_none_at_the_sides_two_above_and_two_between_parts) {
    bar_on_window w;
    int32_t horizontal = -1, vertical = -1;
    int16_t separator = -1;
    EXPECT_TRUE(w.bar->of_getborders(horizontal, vertical, separator));
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 2);
    EXPECT_EQ(separator, 2);
}

TEST(uo_comctl_statusbar, simple_mode_shows_one_part_across_the_bar_and_gives_the_parts_back) {
    bar_on_window w(500, 300);
    ASSERT_TRUE(w.bar->of_setparts({120, -1}));
    ASSERT_TRUE(w.bar->of_settext(0, 0, QStringLiteral("Ready")));
    // The simple text is kept under an index of its own, so it can be set before simple mode is on
    // and does not overwrite part 0's "Ready".
    ASSERT_TRUE(w.bar->of_settext(uo_comctl_statusbar::sb_simpleid, 0, QStringLiteral("All")));
    const int32_t h = w.bar->height();

    EXPECT_TRUE(w.bar->of_setsimple(true));
    EXPECT_EQ(rect_of(*w.bar, 0), (part_rect{2, 0, 500, h}));
    // While simple mode is on, part 1 answers with the full width too, instead of starting at 122.
    EXPECT_EQ(rect_of(*w.bar, 1), (part_rect{2, 0, 500, h}));
    const QRgb background = w.bar->palette().color(QPalette::Window).rgb();
    // The simple text shows where part 1 would begin.
    EXPECT_TRUE(has_ink(w.render(), QRect(6, 4, 20, h - 8), background));

    EXPECT_TRUE(w.bar->of_setsimple(false));
    EXPECT_EQ(rect_of(*w.bar, 1), (part_rect{2, 122, 500, h}));
    QString read;
    w.bar->of_gettext(0, read);
    EXPECT_EQ(read, QStringLiteral("Ready"));
}

TEST(uo_comctl_statusbar, parts_are_drawn_sunken_raised_or_without_a_frame_by_their_style) {
    bar_on_window w(500, 300);
    ASSERT_TRUE(w.bar->of_setparts({100, 200, 300, -1}));
    // Empty texts leave only the frames to be painted, yet the call is still needed because it
    // carries the part's style.
    ASSERT_TRUE(w.bar->of_settext(0, 0, QString()));
    ASSERT_TRUE(w.bar->of_settext(1, uo_comctl_statusbar::sbt_popout, QString()));
    ASSERT_TRUE(w.bar->of_settext(2, uo_comctl_statusbar::sbt_noborders, QString()));
    const QPalette& pal = w.bar->palette();
    const QImage image = w.render();
    const int bottom = w.bar->height() - 1;
    struct Case {
        // The first and last pixel columns of the part: edge 100 ends at column 99, and the next
        // part begins at 102.
        int left, right;
        QRgb top_left, bottom_right;
    };
    // A sunken frame is dark above and at the left and light below and at the
    // right; a raised frame the other way round.
    const Case cases[] = {
        {0, 99, pal.color(QPalette::Dark).rgb(), pal.color(QPalette::Light).rgb()},
        {102, 199, pal.color(QPalette::Light).rgb(), pal.color(QPalette::Dark).rgb()},
        {202, 299, pal.color(QPalette::Window).rgb(), pal.color(QPalette::Window).rgb()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        // Row 2 is the first one below the bar's top border. The other samples are taken 20 pixels
        // along the top, at the right edge one row above the corner, and 20 pixels along the
        // bottom.
        EXPECT_EQ(image.pixel(c.left, 2), c.top_left);
        EXPECT_EQ(image.pixel(c.left + 20, 2), c.top_left);
        EXPECT_EQ(image.pixel(c.right, bottom - 1), c.bottom_right);
        EXPECT_EQ(image.pixel(c.left + 20, bottom), c.bottom_right);
    }
}

TEST(uo_comctl_statusbar, texts_show_inside_their_part_split_at_tabs) {
    bar_on_window w(600, 300);
    ASSERT_TRUE(w.bar->of_setparts({300, -1}));
    const QRgb background = w.bar->palette().color(QPalette::Window).rgb();
    const int h = w.bar->height();
    struct Case {
        QString text;
        int16_t style;
        bool left, centre, right;  // ink in the part's thirds
    };
    // Text before the first tab goes left, between the first and second to the centre, and after
    // the second to the right. With sbt_notabparsing the whole string is drawn from the left; with
    // sbt_ownerdraw the bar draws no text itself.
    const Case cases[] = {
        {QStringLiteral("Ready"), 0, true, false, false},
        {QStringLiteral("\tMid"), 0, false, true, false},
        {QStringLiteral("\t\tEnd"), 0, false, false, true},
        {QStringLiteral("L\t\tR"), 0, true, false, true},
        {QStringLiteral("\t\tEnd"), uo_comctl_statusbar::sbt_notabparsing, true, false, false},
        {QStringLiteral("Owner"), uo_comctl_statusbar::sbt_ownerdraw, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(w.bar->of_settext(0, c.style, c.text));
        const QImage image = w.render();
        // The three bands lie within the 300 pixels of part 0 and keep four pixels clear of its
        // edges, so that its frame is not taken for text.
        EXPECT_EQ(has_ink(image, QRect(4, 4, 90, h - 8), background), c.left);
        EXPECT_EQ(has_ink(image, QRect(110, 4, 80, h - 8), background), c.centre);
        EXPECT_EQ(has_ink(image, QRect(205, 4, 90, h - 8), background), c.right);
        // Nothing of part 0's text runs into part 1.
        EXPECT_FALSE(has_ink(image, QRect(305, 4, 200, h - 8), background));
    }
}

TEST(uo_comctl_statusbar, a_widget_placed_into_a_part_lies_there_above_the_bar) {
    bar_on_window w(500, 300);
    ASSERT_TRUE(w.bar->of_setparts({250, -1}));
    auto* progress = new QProgressBar(w.window.get());
    // The answer is the parent the widget had before the call, here the window.
    EXPECT_EQ(uo_comctl_statusbar::setparent(progress, w.bar), w.window.get());
    EXPECT_EQ(progress->parentWidget(), w.bar);

    int32_t top = 0, left = 0, right = 0, bottom = 0;
    ASSERT_TRUE(w.bar->of_getrect(1, top, left, right, bottom));
    EXPECT_TRUE(
        uo_comctl_statusbar::movewindow(progress, left, top, right - left, bottom - top, true));
    // Part 1 runs from 250 + 2 = 252 to 500, hence the width of 248. The coordinates are the bar's
    // own, since the widget is now its child.
    EXPECT_EQ(progress->geometry(), QRect(252, 2, 248, w.bar->height() - 2));

    // isVisible() is true only when the ancestors are shown as well, so the window has to be shown
    // before the checks.
    w.window->show();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(w.bar->childAt(300, w.bar->height() / 2), progress);

    EXPECT_EQ(uo_comctl_statusbar::setparent(nullptr, w.bar), nullptr);
    EXPECT_FALSE(uo_comctl_statusbar::movewindow(nullptr, 0, 0, 1, 1, true));
}

// A screen reader names the bar by the texts it shows, and by what it is
// while it shows none: as it is made, and once its texts are emptied.
TEST(uo_comctl_statusbar, is_named_by_its_texts_and_by_what_it_is_without_one) {
    bar_on_window w;
    // Asks anew on every call, so the name follows the latest texts. Without an interface the
    // empty string fails the comparison instead of crashing.
    const auto name = [&w] {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(w.bar);
        return told != nullptr ? told->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(), "Status");
    ASSERT_TRUE(w.bar->of_setparts({100, -1}));
    ASSERT_TRUE(w.bar->of_settext(0, 0, QStringLiteral("Ready")));
    ASSERT_TRUE(w.bar->of_settext(1, 0, QStringLiteral("3 rows")));
    EXPECT_EQ(name(), "Ready 3 rows");
    ASSERT_TRUE(w.bar->of_settext(0, 0, QString()));
    EXPECT_EQ(name(), "3 rows");
    // A text of blanks alone counts as none, so the name falls back to "Status".
    ASSERT_TRUE(w.bar->of_settext(1, 0, QStringLiteral("  ")));
    EXPECT_EQ(name(), "Status");
}

TEST(uo_comctl_statusbar, has_a_size_grip_in_its_bottom_right_corner) {
    bar_on_window w(500, 300);
    w.window->show();
    auto* grip = w.bar->findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    // QRect's right() is x + width - 1, so a grip flush with the edge ends at the bar's width less
    // one.
    EXPECT_EQ(grip->geometry().right(), w.bar->width() - 1);
    EXPECT_EQ(grip->geometry().bottom(), w.bar->height() - 1);
    w.window->resize(700, 300);
    w.bar->Resize(-1, -1);
    EXPECT_EQ(grip->geometry().right(), 699);
}

}  // namespace
}  // namespace tarnvik
