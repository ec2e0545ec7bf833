/*
 * Painting on the device goes through QPainter to the engine, which appends each text item to two
 * lists and adds up rectangles, while other shapes, images and state changes are dropped. A test
 * can play a QPicture, which empties both lists first, or paint on the device directly, where
 * texts pile up until the next picture. The size and resolution reported are fixed, so layout that
 * asks the device for them does not depend on a screen.
 */
#pragma once

// A paint device that keeps the texts drawn on it, in drawing order, so that
// a test can read what a page shows without rendering pixels:
//
//   QPicture picture;  ... paint into it ...
//   tarnvik::test::recording_paint_device page;
//   EXPECT_TRUE(page.texts_of(picture).contains("Page 1 of 3"));

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QStringList>
#include <vector>

namespace tarnvik::test {

class recording_paint_engine final : public QPaintEngine {
public:
    // A text with where it starts, the weight of its font and the font.
    struct placed_text {
        QString text;
        double x;
        int weight;
        QFont font;
    };
    QStringList texts;
    std::vector<placed_text> placed;
    int rects = 0;

    // Claiming every feature keeps QPainter from applying transforms itself, and updateState
    // ignores them too: a text drawn at x 10 under a translation by 100 is placed at 10.
    recording_paint_engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Both lists grow together, so the same index in each means the same text item.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts << item.text();
        placed.push_back({item.text(), p.x(), item.font().weight(), item.font()});
    }
    // One call can carry several rectangles, hence the sum of counts.
    void drawRects(const QRectF*, int count) override { rects += count; }
    void drawRects(const QRect*, int count) override { rects += count; }
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    Type type() const override { return QPaintEngine::User; }
};

class recording_paint_device final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }
    const std::vector<recording_paint_engine::placed_text>& placed() const {
        return engine_.placed;
    }

    // Plays `picture` onto a fresh recording and gives its texts.
    QStringList texts_of(const QPicture& picture) {
        engine_.texts.clear();
        engine_.placed.clear();
        QPainter painter(this);
        painter.drawPicture(0, 0, picture);
        // The returned list is a copy, which later recordings leave unchanged.
        painter.end();
        return engine_.texts;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return 2000;
            case PdmHeight:
                return 2000;
            case PdmWidthMM:
            case PdmHeightMM:
                // 2000 pixels at 96 dots per inch are 2000 / 96 * 25.4 = 529.2 mm, so size and
                // resolution agree.
                return 529;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // The ratio of 1 in Qt's fixed-point scale.
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    // Mutable because paintEngine() is const but must hand out an engine that painting changes.
    mutable recording_paint_engine engine_;
};

}  // namespace tarnvik::test
