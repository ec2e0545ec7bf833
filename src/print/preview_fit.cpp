/*
 * Works out the preview's fit zoom and the turned page size as plain arithmetic.
 */
#include "preview_fit.h"

#include <QString>
#include <algorithm>

namespace tarnvik {

std::optional<int32_t> fit_zoom(int32_t control_px, int32_t reserve_px, int32_t page_px) {
    if (page_px <= 0)
        return std::nullopt;
    const int64_t room = int64_t(control_px) - reserve_px;
    if (room <= 0)
        return preview_zoom_min;
    // Rounds down so that the page still fits: 1000 pixels of room for a page of 794 give 100000 /
    // 794 = 125.
    const int64_t zoom = room * 100 / page_px;
    return int32_t(std::clamp<int64_t>(zoom, preview_zoom_min, preview_zoom_max));
}

std::optional<QSizeF> oriented_page(const QSizeF& portrait, const QString& orientation) {
    if (orientation == u"0" || orientation == u"2")
        return portrait;
    if (orientation == u"1")
        return portrait.transposed();
    return std::nullopt;
}

}  // namespace tarnvik
