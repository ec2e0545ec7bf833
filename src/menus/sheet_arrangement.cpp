#include "sheet_arrangement.h"

#include <QCoreApplication>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <algorithm>

namespace tarnvik {

namespace {

// The sheets that an arrangement moves, in `order`: the shown ones that are
// not minimised, each in its normal state.
QList<QMdiSubWindow*> sheets_to_arrange(QMdiArea& area,
                                        QMdiArea::WindowOrder order = QMdiArea::CreationOrder) {
    QList<QMdiSubWindow*> sheets;
    bool restored = false;
    for (QMdiSubWindow* sub : area.subWindowList(order)) {
        if (sub->isHidden() || sub->isMinimized())
            continue;
        if (sub->isMaximized()) {
            sub->showNormal();
            restored = true;
        }
        sheets.append(sub);
    }
    // A maximised sheet kept its window buttons in the frame's menu bar; with
    // them gone the bar may change its height and the viewport with it. Let
    // the frame lay itself out before the viewport is measured.
    if (restored)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return sheets;
}

// Start of strip `i` of `count` over `length` pixels: the strips differ by at
// most one pixel and together cover the length exactly.
int strip_start(int i, int count, int length) {
    return static_cast<int>(static_cast<int64_t>(length) * i / count);
}

void tile(QMdiArea& area, Qt::Orientation strips) {
    const QList<QMdiSubWindow*> sheets = sheets_to_arrange(area);
    const QRect view = area.viewport()->rect();
    const auto count = static_cast<int>(sheets.size());
    for (int i = 0; i < count; ++i) {
        if (strips == Qt::Vertical) {
            const int left = strip_start(i, count, view.width());
            const int right = strip_start(i + 1, count, view.width());
            sheets[i]->setGeometry(view.left() + left, view.top(), right - left, view.height());
        } else {
            const int top = strip_start(i, count, view.height());
            const int bottom = strip_start(i + 1, count, view.height());
            sheets[i]->setGeometry(view.left(), view.top() + top, view.width(), bottom - top);
        }
    }
}

void layer(QMdiArea& area) {
    const QRect view = area.viewport()->rect();
    for (QMdiSubWindow* sub : sheets_to_arrange(area))
        sub->setGeometry(view);
    if (QMdiSubWindow* active = area.currentSubWindow();
        active != nullptr && !active->isMinimized())
        active->raise();
}

void cascade(QMdiArea& area) {
    // In the order the sheets lie, the lowest first: each one above lies
    // lower and further right, so no sheet covers a title bar below it and
    // the active sheet stays on top.
    const QList<QMdiSubWindow*> sheets = sheets_to_arrange(area, QMdiArea::StackingOrder);
    if (sheets.isEmpty())
        return;
    const QRect view = area.viewport()->rect();
    // One step is the height of a title bar: the space above a sheet's contents.
    int step = 1;
    for (const QMdiSubWindow* sub : sheets)
        step = std::max(step, sub->contentsMargins().top());
    // No sheet gets smaller than half the viewport: the cascade starts again
    // at the corner first.
    const int steps = std::min(view.width(), view.height()) / 2 / step + 1;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const int offset = static_cast<int>(i % steps) * step;
        sheets[i]->setGeometry(QRect(view.topLeft() + QPoint(offset, offset), view.bottomRight()));
    }
}

}  // namespace

int16_t arrange_sheets(QMdiArea& area, arrangetypes arrangement) {
    switch (arrangement) {
        case arrangetypes::tile:
            tile(area, Qt::Vertical);
            break;
        case arrangetypes::tilehorizontal:
            tile(area, Qt::Horizontal);
            break;
        case arrangetypes::layer:
            layer(area);
            break;
        case arrangetypes::cascade:
            cascade(area);
            break;
    }
    return 1;
}

}  // namespace tarnvik
