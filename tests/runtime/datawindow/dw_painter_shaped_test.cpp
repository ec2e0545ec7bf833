// Texts that need shaping, as a window draws them again and again: a layout
// kept from an earlier paint draws what a fresh one draws, a change of font,
// size, resolution or direction lays the text out anew, and what is kept has
// a bound. Under a painter that lays out right to left a shaped text stands
// where drawText puts any text; and a shaped text is measured as wide as it
// is laid out.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/datawindow/dw_interrupt.h"
#include "runtime/datawindow/dw_painter.h"
#include "support/image_compare.h"

namespace tarnvik {

namespace {

struct sample {
    const char* what;
    QString text;
};

// Texts of scripts that are shaped, alone and among Latin letters that take
// no ligature.
const sample samples[] = {
    {"Arabic", QStringLiteral(u"تعليق طويل على الكائن")},
    {"Hebrew", QStringLiteral(u"חלון המכירות הראשי")},
    {"pointed Hebrew", QStringLiteral(u"שָׁלוֹם עֲלֵיכֶם")},
    {"Arabic beside Latin", QStringLiteral(u"تعليق on the name")},
    {"Latin before Hebrew", QStringLiteral(u"order עברית חדשה 12345")},
};

QFont list_font(int pixels = 18) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setStyleStrategy(dw_text_strategy);
    return font;
}

// The advance of `text` as a painter lays it out on one line, each run shaped
// as its script needs.
double laid_out_advance(const QString& text, int pixels) {
    QTextLayout layout(text, list_font(pixels));
    QTextCharFormat shaping;
    shaping.setFontStyleStrategy(QFont::PreferDefault);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, length] : dw_text_shaped_runs(text))
        formats.append({int(start), int(length), shaping});
    layout.setFormats(formats);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.horizontalAdvance();
}

// The same font as drawText shapes a whole text in it.
QFont shaped(QFont font) {
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

constexpr int aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};

const char* align_name(int align) {
    return align == Qt::AlignLeft    ? "aligned left"
           : align == Qt::AlignRight ? "aligned right"
                                     : "centred";
}

// A picture of one cell, `paint` given the painter and the cell's box.
QImage cell_picture(const std::function<void(QPainter&, const QRectF&)>& paint,
                    QSize size = QSize(520, 48), int dots_per_meter = 0,
                    Qt::LayoutDirection direction = Qt::LeftToRight) {
    QImage image(size, QImage::Format_RGB32);
    if (dots_per_meter > 0) {
        image.setDotsPerMeterX(dots_per_meter);
        image.setDotsPerMeterY(dots_per_meter);
    }
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(direction);
    p.setPen(Qt::black);
    paint(p, QRectF(10, 4, size.width() - 20, size.height() - 8));
    p.end();
    return image;
}

using test::differing_pixels;

int inked_pixels(const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 160;
    return ink;
}

// The first and last columns that hold ink; -1 for none.
std::pair<int, int> ink_extent(const QImage& image) {
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

}  // namespace

TEST(dw_shaped_layouts, a_kept_layout_draws_what_a_fresh_one_draws) {
    dw_shaped_layouts kept;
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        for (const int align : aligns) {
            SCOPED_TRACE(align_name(align));
            const auto draw = [&](dw_shaped_layouts* layouts) {
                return cell_picture([&](QPainter& p, const QRectF& box) {
                    p.setFont(list_font());
                    dw_draw_text(p, box, box, align | Qt::AlignVCenter, s.text, layouts);
                });
            };
            const QImage fresh = draw(nullptr);
            ASSERT_GT(inked_pixels(fresh), 0);
            const QImage first = draw(&kept);
            const qsizetype held = kept.count();
            // Drawn again, from what the first paint kept.
            const QImage again = draw(&kept);
            EXPECT_EQ(kept.count(), held) << "the text was laid out anew";
            EXPECT_EQ(differing_pixels(first, fresh), 0);
            EXPECT_EQ(differing_pixels(again, fresh), 0);
        }
    }
    // One layout a text: the alignment places a layout, it does not change it.
    EXPECT_EQ(kept.count(), qsizetype(std::size(samples)));
}

TEST(dw_shaped_layouts, a_change_of_font_size_resolution_or_direction_lays_the_text_out_anew) {
    // The way a cell is drawn first, and each change made to it.
    struct way {
        QFont font = list_font();
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int dots_per_meter = 3780;  // 96 dots per inch
    };
    QFont in_points = list_font();
    in_points.setPointSizeF(13.5);
    struct change {
        const char* what;
        std::function<void(way&)> apply;
        // The font of the first way, if not the list's.
        std::optional<QFont> from = std::nullopt;
    };
    const change changes[] = {
        {"a zoom: the font a size larger", [](way& w) { w.font = list_font(22); }},
        {"the font bold", [](way& w) { w.font.setWeight(QFont::Bold); }},
        {"the font italic", [](way& w) { w.font.setItalic(true); }},
        {"another face", [](way& w) { w.font.setFamily(QStringLiteral("DejaVu Serif")); }},
        {"the painter right to left", [](way& w) { w.direction = Qt::RightToLeft; }},
        {"a font in points on a device of another resolution",
         [](way& w) { w.dots_per_meter = 5669; },  // 144 dots per inch
         in_points},
    };
    const auto draw = [](const sample& s, const way& w, dw_shaped_layouts* layouts) {
        return cell_picture(
            [&](QPainter& p, const QRectF& box) {
                p.setLayoutDirection(w.direction);
                p.setFont(w.font);
                dw_draw_text(p, box, box, Qt::AlignLeft | Qt::AlignVCenter, s.text, layouts);
            },
            QSize(640, 60), w.dots_per_meter);
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        int shown = 0;
        for (const sample& s : samples) {
            SCOPED_TRACE(s.what);
            dw_shaped_layouts kept;
            way first;
            if (c.from)
                first.font = *c.from;
            const QImage before = draw(s, first, &kept);
            way then = first;
            c.apply(then);
            const QImage fresh = draw(s, then, nullptr);
            // A face without the script's letters falls back on the same
            // font: the change shows on the others.
            shown += differing_pixels(fresh, before) != 0;
            EXPECT_EQ(differing_pixels(draw(s, then, &kept), fresh), 0);
            EXPECT_EQ(kept.count(), 2);
        }
        EXPECT_GE(shown, 2) << "the change shows";
    }
}

TEST(dw_shaped_layouts, holds_no_more_than_its_bound) {
    dw_shaped_layouts kept;
    QImage image(200, 30, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(list_font(10));
    const QRectF box(0, 0, 200, 30);
    // Names enough to hold several times the bound, each a text of its own.
    const QString name = QStringLiteral(u"חלון המכירות של הלקוחות בספרייה הראשית %1");
    const qsizetype one = name.arg(100'000).size() + dw_shaped_layouts::per_text;
    const int names = int(3 * dw_shaped_layouts::most / one);
    for (int i = 0; i < names; ++i) {
        dw_draw_text(p, box, box, Qt::AlignLeft | Qt::AlignVCenter, name.arg(100'000 + i), &kept);
        ASSERT_LE(kept.cost(), dw_shaped_layouts::most) << "after " << i + 1 << " names";
    }
    EXPECT_LE(kept.count(), dw_shaped_layouts::most / one);
    // The last names drawn are those kept: drawn again, none is laid out anew.
    const qsizetype held = kept.count();
    for (int i = names - 10; i < names; ++i)
        dw_draw_text(p, box, box, Qt::AlignLeft | Qt::AlignVCenter, name.arg(100'000 + i), &kept);
    EXPECT_EQ(kept.count(), held);
    EXPECT_GT(held, 10);
}

TEST(dw_draw_text, under_a_right_to_left_painter_a_shaped_text_stands_where_drawtext_puts_it) {
    // As a window's painter lays out under the application's `-reverse`.
    const QSize size(700, 48);
    const Qt::LayoutDirection reverse = Qt::RightToLeft;
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        for (const int align : aligns) {
            SCOPED_TRACE(align_name(align));
            const QImage want = cell_picture(
                [&](QPainter& p, const QRectF& box) {
                    p.setFont(shaped(list_font()));
                    p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, s.text);
                },
                size, 0, reverse);
            const QImage got = cell_picture(
                [&](QPainter& p, const QRectF& box) {
                    p.setFont(list_font());
                    dw_draw_text(p, box, align | Qt::AlignVCenter, s.text);
                },
                size, 0, reverse);
            // Where the ink stands: the same place (drawText shapes a Latin
            // word beside the others, which may kern it a little).
            const std::pair<int, int> placed = ink_extent(got);
            const std::pair<int, int> wanted = ink_extent(want);
            ASSERT_GE(wanted.first, 0);
            EXPECT_NEAR(placed.first, wanted.first, 2);
            EXPECT_NEAR(placed.second, wanted.second, 2);
            // A text aligned left ends at the right edge, as a Latin one does
            // in the same cell.
            if (align == Qt::AlignLeft) {
                const QImage latin = cell_picture(
                    [&](QPainter& p, const QRectF& box) {
                        p.setFont(list_font());
                        dw_draw_text(p, box, align | Qt::AlignVCenter, QStringLiteral("w_sales"));
                    },
                    size, 0, reverse);
                EXPECT_NEAR(placed.second, ink_extent(latin).second, 2);
            }
        }
    }
}

TEST(dw_text_measure, a_shaped_text_measures_as_wide_as_it_is_laid_out) {
    std::vector<sample> texts(std::begin(samples), std::end(samples));
    texts.push_back({"Hebrew with blanks at its end", QStringLiteral(u"חלון  ")});
    texts.push_back({"Latin, Arabic and Latin", QStringLiteral(u"w_ تعليق (2) x_12 ")});
    texts.push_back({"a name with its number", QStringLiteral(u"חלון_המכירות_123456")});
    for (const int pixels : {11, 18}) {
        for (const sample& s : texts) {
            SCOPED_TRACE(s.what);
            ASSERT_FALSE(dw_text_shaped_runs(s.text).empty());
            dw_text_measure measure(list_font(pixels));
            measure.add(s.text);
            // The line's advance, by which a cell places it, and a pixel of
            // room either side, which ink past the advance may take.
            EXPECT_DOUBLE_EQ(measure.width(), laid_out_advance(s.text, pixels) + 2);
        }
    }
}

TEST(dw_text_measure, the_widest_of_many_texts_is_found_wherever_it_stands) {
    // Names of every kind, and one twice as long as any other, put first,
    // among the first thread's slices, and last.
    constexpr int64_t count = 5'000;
    std::vector<QString> texts;
    for (int64_t i = 0; i < count; ++i)
        texts.push_back(samples[i % std::size(samples)].text.left(12) + QString::number(i));
    const QString widest = samples[0].text + samples[1].text;
    const double wanted = laid_out_advance(widest, 11) + 2;
    for (const int64_t at : {int64_t(0), int64_t(300), count - 1}) {
        SCOPED_TRACE(at);
        std::vector<QString> these = texts;
        these[size_t(at)] = widest;
        const double got =
            dw_widest_text_width(list_font(11), count, [&](int64_t i) { return these[size_t(i)]; });
        EXPECT_DOUBLE_EQ(got, wanted);
    }
    // No text: the room alone.
    EXPECT_DOUBLE_EQ(dw_widest_text_width(list_font(11), 0, [](int64_t) { return QString(); }), 2);
}

TEST(dw_text_measure, a_cancel_or_a_failure_stops_every_thread_before_the_measure_returns) {
    constexpr int64_t count = 200'000;
    const QString name = samples[0].text;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "a Cancel" : "no memory");
        std::atomic<bool> cancelled{false};
        std::atomic<int64_t> asked{0};
        dw_interrupt_scope scope(cancelled);
        const auto text_at = [&](int64_t i) {
            asked.fetch_add(1);
            if (i == 3'000) {
                if (!cancel)
                    throw std::bad_alloc();
                cancelled = true;
            }
            return name;
        };
        if (cancel)
            EXPECT_THROW(dw_widest_text_width(list_font(11), count, text_at), dw_interrupted);
        else
            EXPECT_THROW(dw_widest_text_width(list_font(11), count, text_at), std::bad_alloc);
        // Every thread has ended: no text is asked for after the throw.
        const int64_t at_the_end = asked.load();
        EXPECT_LT(at_the_end, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(asked.load(), at_the_end);
    }
}

}  // namespace tarnvik
