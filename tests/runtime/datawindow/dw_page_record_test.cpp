#include "runtime/datawindow/dw_page_record.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextLayout>
#include <atomic>
#include <thread>

using namespace tarnvik;

namespace {

// A page with what a list and its borders draw, and more: texts in several
// fonts, aligned and clipped to their cells, an underline, fills, lines,
// shapes, pictures and tiles, clips by rectangle, region and path, transforms and
// opacity.
void paint_scene(QPainter& p) {
    p.fillRect(QRectF(0, 0, 400, 300), Qt::white);
    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPixelSize(13);
    QFont bold = plain;
    bold.setBold(true);
    QFont underlined = plain;
    underlined.setUnderline(true);
    underlined.setPixelSize(17);

    p.setPen(Qt::black);
    p.setFont(plain);
    p.drawText(QRectF(10, 10, 180, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Name"));
    p.drawText(QRectF(200, 10, 80, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("1,024"));
    p.save();
    p.setClipRect(QRectF(10, 40, 60, 20));
    p.setFont(bold);
    // Longer than its cell: clipped to it.
    p.drawText(QRectF(10, 40, 60, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("w_lib_search_objects"));
    p.restore();
    p.setFont(underlined);
    p.setPen(QColor(0, 0, 160, 128));  // what is drawn twice shows
    p.drawText(QPointF(100, 80), QStringLiteral("Underlined"));

    p.setPen(QPen(Qt::darkGreen, 2, Qt::DashLine));
    p.drawLine(QPointF(10, 100), QPointF(390, 100));
    p.setBrush(QColor(255, 200, 0));
    p.drawRect(QRectF(20, 110, 50, 30));
    p.drawEllipse(QRectF(80, 110, 50, 30));
    p.drawPolygon(QPolygonF({{150, 140}, {175, 110}, {200, 140}}));
    QPainterPath path;
    path.moveTo(220, 140);
    path.cubicTo(240, 100, 260, 160, 280, 110);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 0, 0, 128));
    p.drawImage(QPointF(300, 110), image);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    p.drawPixmap(QPointF(330, 110), pixmap);
    QImage halves(8, 8, QImage::Format_RGB32);
    halves.fill(Qt::magenta);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            halves.setPixelColor(x, y, Qt::green);
    p.drawTiledPixmap(QRectF(10, 215, 100, 30), QPixmap::fromImage(halves), QPointF(3, 2));

    p.save();
    p.setClipRegion(QRegion(10, 160, 100, 40) - QRegion(40, 170, 20, 20));
    p.fillRect(QRectF(0, 150, 200, 60), QColor(120, 120, 255));
    p.restore();
    p.save();
    QPainterPath round;
    round.addEllipse(QRectF(220, 160, 80, 50));
    p.setClipPath(round);
    p.fillRect(QRectF(200, 150, 120, 70), Qt::darkCyan);
    p.restore();

    p.save();
    p.translate(320, 240);
    p.rotate(30);
    p.scale(1.5, 1.5);
    p.setOpacity(0.5);
    p.setFont(plain);
    p.setPen(Qt::red);
    p.drawText(QRectF(-40, -10, 80, 20), Qt::AlignCenter, QStringLiteral("Turned"));
    p.restore();
}

QImage blank() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

// A record played onto a device of the resolution it was made for draws
// what painting that device directly draws, pixel for pixel, on the thread
// that made it or on another.
TEST(dw_page_record, plays_back_what_painting_directly_draws) {
    QImage direct = blank();
    {
        QPainter p(&direct);
        paint_scene(p);
    }

    dw_page_record record(direct.size(), direct.logicalDpiX(), direct.logicalDpiY());
    EXPECT_TRUE(record.empty());
    {
        QPainter p(&record);
        paint_scene(p);
    }
    EXPECT_FALSE(record.empty());
    EXPECT_EQ(record.width(), 400);
    EXPECT_EQ(record.logicalDpiY(), direct.logicalDpiY());

    QImage here = blank();
    {
        QPainter p(&here);
        record.play(p);
    }
    EXPECT_EQ(here, direct);

    QImage there = blank();
    std::thread([&] {
        QPainter p(&there);
        record.play(p);
    }).join();
    EXPECT_EQ(there, direct);

    // Played twice, as a page printed twice.
    QImage twice = blank();
    {
        QPainter p(&twice);
        p.save();
        record.play(p);
        p.restore();
        record.play(p);
    }
    QImage again = blank();
    {
        QPainter p(&again);
        paint_scene(p);
        paint_scene(p);
    }
    EXPECT_EQ(twice, again);
}

// A page printed twice may go to both PDF writers, which play it at the same
// time on threads of their own: each play draws the whole page, and neither
// disturbs the other. The pens and paths are new ones, their dash patterns
// and bounds not yet worked out, as a list's borders leave them.
TEST(dw_page_record, two_threads_play_one_record_at_once) {
    const auto paint = [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 400, 300), Qt::white);
        const Qt::PenStyle styles[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                       Qt::DashDotDotLine};
        for (int i = 0; i < 200; ++i) {
            p.setPen(QPen(QColor(i, 0, 255 - i), 1 + i % 3, styles[i % 4]));
            const double y = 5 + i * 1.4;
            p.drawLine(QPointF(5, y), QPointF(395, y));
            QPainterPath path;
            path.moveTo(10 + i, y);
            path.cubicTo(60 + i, y - 20, 120 + i, y + 20, 200 + i, y);
            p.drawPath(path);
        }
    };
    QImage direct = blank();
    {
        QPainter p(&direct);
        paint(p);
    }
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        dw_page_record record(direct.size(), direct.logicalDpiX(), direct.logicalDpiY());
        {
            QPainter p(&record);
            paint(p);
        }
        QImage first = blank();
        QImage second = blank();
        std::atomic<int> ready{0};
        const auto play = [&](QImage& image) {
            QPainter p(&image);
            ++ready;
            while (ready < 2) {
            }
            record.play(p);
        };
        std::thread one(play, std::ref(first));
        std::thread two(play, std::ref(second));
        one.join();
        two.join();
        EXPECT_TRUE(first == direct);
        EXPECT_TRUE(second == direct);
    }
}

// Each run of text plays in the order it was laid, whatever its letters: an
// override ("invoice <RLO>txt.exe<PDF> end", which reads "exe.txt"), a text
// whose first strong letter is Hebrew or Arabic in a left-to-right painter,
// embeddings and isolates inside one another, and a text laid by a layout
// in runs of several fonts. Played, the page shows what painting directly
// shows, pixel for pixel.
TEST(dw_page_record, every_run_of_text_plays_in_the_order_it_was_laid) {
    struct Case {
        const char* what;
        QString text;
        Qt::LayoutDirection direction;  // the painter's
        bool in_runs;                   // laid by a layout in runs of two fonts
    };
    const Case cases[] = {
        {"an override", QStringLiteral(u"invoice \u202Etxt.exe\u202C end"), Qt::LeftToRight, false},
        {"an override in a right-to-left painter",
         QStringLiteral(u"invoice \u202Etxt.exe\u202C end"), Qt::RightToLeft, false},
        {"a Hebrew-first text", QStringLiteral(u"\u05D4\u05E2\u05E8\u05D4 office flow 42 end"),
         Qt::LeftToRight, false},
        {"an Arabic-first text with digits",
         QStringLiteral(u"\u0631\u0642\u0645 123 \u0645\u0644\u0641 report.srd"), Qt::LeftToRight,
         false},
        {"a left-to-right override in a Hebrew text",
         QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD \u202Dabc def\u202C \u05E2\u05D5\u05D3"),
         Qt::RightToLeft, false},
        {"overrides inside one another",
         QStringLiteral(u"a \u202Ebc \u202Dde fg\u202C hi\u202C jk"), Qt::LeftToRight, false},
        {"an isolate inside an override",
         QStringLiteral(u"x \u202Eab \u2067cd \u05D0\u05D1 ef\u2069 gh\u202C y"), Qt::LeftToRight,
         false},
        // Played without an override, each of these runs would be laid by its
        // letters' own direction.
        {"Hebrew letters under a left-to-right override",
         QStringLiteral(u"file \u202D\u05D0\u05D1\u05D2 \u05D3\u05D4\u202C end"), Qt::LeftToRight,
         false},
        {"digits under a right-to-left override",
         QStringLiteral(u"invoice \u202E2024-05\u202C end"), Qt::LeftToRight, false},
        {"Arabic digits under a right-to-left override",
         QStringLiteral(u"\u0631\u0642\u0645 \u202E\u0661\u0662\u0663 \u0664\u202C"),
         Qt::RightToLeft, false},
        {"an override laid in runs of two fonts",
         QStringLiteral(u"invoice \u202Ereadme.bat\u202C end \u05E2\u05D1\u05E8\u05D9\u05EA"),
         Qt::LeftToRight, true},
    };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPixelSize(15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto paint = [&](QPainter& p) {
            p.fillRect(QRectF(0, 0, 400, 300), Qt::white);
            p.setPen(Qt::black);
            p.setLayoutDirection(c.direction);
            p.setFont(font);
            if (!c.in_runs) {
                p.drawText(QRectF(10, 10, 380, 30), Qt::AlignLeft | Qt::AlignVCenter, c.text);
                return;
            }
            QTextLayout layout(c.text, font, p.device());
            QTextCharFormat other;
            other.setFont(serif);
            // "ice <RLO>rea" and "bat<PDF> e" in the other font.
            layout.setFormats({{4, 9, other}, {16, 5, other}});
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            layout.draw(&p, QPointF(10, 10));
        };
        QImage direct = blank();
        {
            QPainter p(&direct);
            paint(p);
        }
        dw_page_record record(direct.size(), direct.logicalDpiX(), direct.logicalDpiY());
        {
            QPainter p(&record);
            paint(p);
        }
        QImage played = blank();
        {
            QPainter p(&played);
            record.play(p);
        }
        int differ = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x)
                differ += direct.pixel(x, y) != played.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}
