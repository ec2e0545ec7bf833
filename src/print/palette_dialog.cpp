#include "palette_dialog.h"

#include "runtime/units.h"
#include "runtime/window_font.h"

namespace tarnvik {

namespace {

// The stored size counts the small caption and the frame; the client area is
// what is left of it.
constexpr int frame_units_x = 16;
constexpr int caption_units_y = 68;

}  // namespace

palette_dialog::palette_dialog(QWidget* parent, const QString& title, QSize stored)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(title);
    setFont(window_font(QStringLiteral("Arial"), 10));
    setFixedSize(
        units_to_pixels(QSize(stored.width() - frame_units_x, stored.height() - caption_units_y)));
    const QPoint origin = parent != nullptr ? parent->geometry().topLeft() : QPoint();
    move(origin + units_to_pixels(QPoint(1056, 484)));
}

void palette_dialog::show_focused() {
    // A window manager need not activate a small tool window as it maps, and
    // one that is open already stays behind the window the user came from.
    show();
    raise();
    activateWindow();
    focus_value();
}

}  // namespace tarnvik
