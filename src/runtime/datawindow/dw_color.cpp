/*
 * Turns colour numbers into QColor and back. A number is first tested for what gives no colour,
 * then for the single codes and the system range, which read the palette; what is left is split
 * into red, green and blue bytes. The text form parses its number and then goes the same way.
 */
#include "dw_color.h"

#include <QString>

namespace tarnvik {

namespace {

constexpr int64_t window_text = 0x02000000;
constexpr int64_t button_face = 0x04000000;
constexpr int64_t system_base = 0x08000000;
constexpr int64_t transparent_bit = 0x20000000;
constexpr int64_t window_background = 0x40000000;

}  // namespace

QColor dw_system_color(int64_t index, const QPalette& p) {
    switch (index) {
        case 5:  // window
            return p.color(QPalette::Base);
        case 6:  // window frame
            return p.color(QPalette::Shadow);
        case 7:  // menu text
        case 8:  // window text
            return p.color(QPalette::Text);
        case 9:   // caption text
        case 14:  // highlight text
            return p.color(QPalette::HighlightedText);
        case 13:  // highlight
            return p.color(QPalette::Highlight);
        case 16:  // button shadow
            return p.color(QPalette::Dark);
        case 17:  // gray text
            return p.color(QPalette::Disabled, QPalette::Text);
        case 18:  // button text
            return p.color(QPalette::ButtonText);
        case 20:  // button highlight
            return p.color(QPalette::Light);
        case 21:  // 3D dark shadow
            return p.color(QPalette::Shadow);
        case 22:  // 3D light
            return p.color(QPalette::Midlight);
        case 23:  // tooltip text
            return p.color(QPalette::ToolTipText);
        case 24:  // tooltip background
            return p.color(QPalette::ToolTipBase);
        default:  // scroll bar, desktop, captions, menus, button face
            return p.color(QPalette::Button);
    }
}

std::optional<QColor> dw_color(int64_t code, const QPalette& palette) {
    if (code < 0)
        return std::nullopt;
    // Tested before the plain colours: 553648127 (0x20FFFFFF) would otherwise come out as white.
    if (code & transparent_bit)
        return std::nullopt;
    if (code == window_text)
        return palette.color(QPalette::Text);
    if (code == button_face)
        return palette.color(QPalette::Button);
    if (code == window_background)
        return palette.color(QPalette::Base);
    // 134217741 is system_base + 13, the highlight. The range ends at 134217791.
    if (code >= system_base && code < system_base + 64)
        return dw_system_color(code - system_base, palette);
    // Bits above the low 24 are dropped: 33023 (0x80FF) gives red 255, green 128, blue 0.
    return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
}

std::optional<QColor> dw_color(const QString& code, const QPalette& palette,
                               std::optional<QColor> fallback) {
    bool ok = false;
    // Spaces around the number are allowed. The fallback is for text that does not parse; a
    // transparent code still gives no colour.
    const int64_t n = code.trimmed().toLongLong(&ok);
    return ok ? dw_color(n, palette) : fallback;
}

int32_t dw_color_number(const QColor& color) {
    // Each channel is 0 to 255, so the largest result, 16777215, fits the int32_t.
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

}  // namespace tarnvik
