#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace tarnvik {

// The run time's colour numbers as colours: red + 256 green + 65536 blue, or
// one of the codes for the window text (33554432), button face (67108864),
// window background (1073741824) and system colour n (134217728 + n), read
// from `palette`. Codes with the transparent bit (536870912, 553648127)
// give no colour.
std::optional<QColor> dw_color(int64_t code, const QPalette& palette);

// The reverse of dw_color for a plain colour: its number, red + 256 green +
// 65536 blue (the layout 0x00BBGGRR). Transparency is not kept.
int32_t dw_color_number(const QColor& color);

// Windows system colour `index` (COLOR_*) from `palette`; an index it does
// not map gives the button face.
QColor dw_system_color(int64_t index, const QPalette& palette);

// The same for a property value as text; `fallback` when it is no number.
std::optional<QColor> dw_color(const QString& code, const QPalette& palette,
                               std::optional<QColor> fallback = std::nullopt);

}  // namespace tarnvik
