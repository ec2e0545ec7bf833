// A widget printed as File > Print prints it (rendered onto a PDF writer's
// painter, moved and scaled to the page) keeps what it draws after a clip
// kept by a painter_scope inside another clip: pdftoppm's picture of the
// page holds it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWidget>

#include "runtime/painter_scope.h"
#include "support/pdf_tools.h"

namespace tarnvik {

namespace {

// Paints, in its band's clip, a red square in a clip of its own, then a blue
// square beside it, and a green one outside the band's clip after it.
class nested_clips final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        {
            const painter_scope band(p);
            p.setClipRegion(event->region().intersected(QRect(0, 0, width(), 40)));
            {
                const painter_scope cell(p);
                p.setClipRect(QRect(10, 10, 20, 20), Qt::IntersectClip);
                p.fillRect(QRect(0, 0, 40, 40), Qt::red);
            }
            p.fillRect(QRect(50, 10, 20, 20), Qt::blue);
        }
        p.fillRect(QRect(90, 50, 20, 20), Qt::green);
    }
};

}  // namespace

TEST(painter_scope, a_clip_within_a_clip_leaves_the_outer_one_in_place_on_paper) {
    if (!test::has_program(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed";
    QWidget sheet;
    sheet.resize(200, 100);
    auto* widget = new nested_clips(&sheet);
    widget->setGeometry(20, 10, 150, 80);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("page.pdf"));
    {
        // As File > Print draws a window: an inch in, at the page's scale.
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.translate(1200, 1200);
        painter.scale(1200.0 / sheet.logicalDpiX(), 1200.0 / sheet.logicalDpiY());
        sheet.render(&painter, QPoint(), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
        ASSERT_TRUE(painter.end());
    }
    const int dpi = sheet.logicalDpiX();
    const std::optional<QImage> page = test::pdf_page_image(pdf, 1, dpi);
    ASSERT_TRUE(page.has_value());
    // The widget's pixels on the page: an inch in, then its place in the
    // sheet.
    const QPoint widget_at = QPoint(dpi, sheet.logicalDpiY()) + widget->pos();
    struct Case {
        const char* what;
        QPoint at;  // in the widget
        QColor colour;
    };
    const Case cases[] = {
        {"inside the inner clip", {20, 20}, Qt::red},
        {"outside the inner clip", {5, 5}, Qt::white},
        {"after the inner clip, in the band", {60, 20}, Qt::blue},
        {"after the band", {100, 60}, Qt::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(page->pixelColor(widget_at + c.at).name().toStdString(),
                  c.colour.name().toStdString());
    }
}

}  // namespace tarnvik
