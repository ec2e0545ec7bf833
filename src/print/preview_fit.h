#pragma once

#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarnvik {

// The zoom the preview accepts, in percent.
constexpr int32_t preview_zoom_min = 10;
constexpr int32_t preview_zoom_max = 400;

// The room a fit leaves for the scroll bar, and for the rulers when they
// show, in screen pixels.
constexpr int32_t fit_scrollbar_px = 17;
constexpr int32_t fit_ruler_px = 36;

// The zoom in percent at which a page `page_px` long at 100 % fills a report
// control `control_px` long, less `reserve_px` for its scroll bar and rulers:
// the whole percent that still fits, kept from 10 to 400; 10 when nothing is
// left for the page. None for a page of no length.
std::optional<int32_t> fit_zoom(int32_t control_px, int32_t reserve_px, int32_t page_px);

// A page's size at 100 % in screen pixels, by the print orientation the
// report describes: "0" (the printer's own) and "2" (portrait) keep the
// paper's `portrait` size, "1" (landscape) exchanges width and height. None
// for any other orientation.
std::optional<QSizeF> oriented_page(const QSizeF& portrait, const QString& orientation);

}  // namespace tarnvik
