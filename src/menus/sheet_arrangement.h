#pragma once

#include <cstdint>

class QMdiArea;

namespace tarnvik {

// The run time's arrangement types of ArrangeSheets, with their values.
enum class arrangetypes : int16_t { tile = 0, layer = 1, cascade = 2, tilehorizontal = 4 };

// ArrangeSheets: lays the sheets of `area` out over its viewport.
//  - tile: side by side, each a vertical strip of the whole viewport height;
//  - tilehorizontal: one above the other, each a horizontal strip of the
//    whole viewport width;
//  - layer: every sheet the size of the whole viewport, the active one on top;
//  - cascade: overlapping, each a title bar's height lower and further right
//    than the one under it, so that every title bar shows, and each as large
//    as the viewport less its offset (past half the viewport the offsets
//    start again at the corner).
// The strips go in the order the sheets were opened and share the viewport
// evenly (the first ones take the odd pixels). A maximised sheet is laid out
// in its normal state; a minimised one stays minimised and takes no part, as
// its icon is all the user asked to keep of it. No sheet is left maximised,
// so the state the next sheet takes over stays normal. With no sheet nothing
// changes. 1.
int16_t arrange_sheets(QMdiArea& area, arrangetypes arrangement);

}  // namespace tarnvik
