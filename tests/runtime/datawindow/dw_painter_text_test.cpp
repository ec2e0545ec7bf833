// The text a list draws into a PDF is the text its page shows: of a text cut
// at its box's edges or at the painter's clip, the file's text layer holds
// the letters that show, whole or in part, as pdftotext reads them.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "runtime/datawindow/dw_painter.h"
#include "support/pdf_tools.h"

namespace tarnvik {

TEST(dw_draw_text, draws_the_letters_that_show_and_no_others) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    // Letters of one width, `w` pixels: every edge below falls in the middle
    // of a letter, which shows in part.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(20);
    font.setStyleStrategy(dw_text_strategy);
    if (!QFontInfo(font).fixedPitch())
        GTEST_SKIP() << "no fixed-pitch font";
    const QString text = QStringLiteral("abcdefghij");

    struct Case {
        const char* what;
        double box_left, box_width;  // in letters
        int align;
        std::optional<std::pair<double, double>> clip;  // from, to in letters
        const char* shown;
    };
    const Case cases[] = {
        {"a box wide enough", 0, 12, Qt::AlignLeft, {}, "abcdefghij"},
        {"cut by its box, left aligned", 0, 3.5, Qt::AlignLeft, {}, "abcd"},
        {"cut by its box, right aligned", 0, 3.5, Qt::AlignRight, {}, "ghij"},
        // Centred in 4.5 letters, the text begins 2.75 letters left of the box.
        {"cut by its box, centred", 0, 4.5, Qt::AlignHCenter, {}, "cdefgh"},
        {"cut by the clip on the right", 0, 12, Qt::AlignLeft, {{-1, 5.5}}, "abcdef"},
        {"cut by the clip on the left", 0, 12, Qt::AlignLeft, {{2.5, 20}}, "cdefghij"},
        {"cut by both", 1, 6.5, Qt::AlignLeft, {{3.5, 20}}, "cdefg"},
        {"wholly outside the clip", 0, 12, Qt::AlignLeft, {{10.5, 20}}, ""},
    };
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = out.filePath(QStringLiteral("text.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(96);
            QPainter painter(&writer);
            painter.setFont(font);
            const double w = QFontMetricsF(painter.font()).horizontalAdvance(u'a');
            const double left = 100;
            // Another text beside the clip, so that the page holds text.
            painter.drawText(QPointF(left, 40), QStringLiteral("mark"));
            if (c.clip)
                painter.setClipRect(
                    QRectF(left + c.clip->first * w, 0, (c.clip->second - c.clip->first) * w, 200));
            dw_draw_text(painter, QRectF(left + c.box_left * w, 50, c.box_width * w, 30),
                         c.align | Qt::AlignVCenter, text);
            ASSERT_TRUE(painter.end());
        }
        const std::optional<QStringList> pages = test::pdf_page_texts(pdf);
        ASSERT_TRUE(pages.has_value());
        ASSERT_EQ(pages->size(), 1);
        QString shown = pages->front();
        shown.remove(QStringLiteral("mark"));
        EXPECT_EQ(shown.trimmed().toStdString(), c.shown);
    }
}

}  // namespace tarnvik
