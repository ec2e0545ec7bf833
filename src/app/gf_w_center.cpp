/*
 * Centres a window in the frame's client area or on the screen. gf_w_center measures the screen,
 * the frame and the window, converts the pixels to window units and hands them to center_position,
 * which decides from those numbers alone and touches no widget. The position it chooses, if any,
 * is converted back to pixels and applied. The result code is returned whether or not the window
 * was moved.
 */
#include "gf_w_center.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

#include "app/globals.h"
#include "app/w_lib_frame.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The cast drops the fraction towards zero, so 5 gives 2 and -5 gives -2. The result is negative
// when the window is larger than the room.
int32_t half(int32_t difference) {
    return static_cast<int32_t>(static_cast<double>(difference) * 0.5);
}

// An equal size still fits.
bool fits(int32_t room_width, int32_t room_height, int32_t width, int32_t height) {
    return !(room_width < width || room_height < height);
}

int32_t to_units_x(int pixels) {
    return pixels_to_units(pixels, unit_conversion::x_pixels_to_units);
}
int32_t to_units_y(int pixels) {
    return pixels_to_units(pixels, unit_conversion::y_pixels_to_units);
}

}  // namespace

// The order of the tests matters: main windows and dialogs are usually top-level windows too, so
// they must be recognised before the isWindow test would call them main.
window_type window_type_of(const QWidget* window) {
    if (window == nullptr)
        return window_type::main;
    if (const auto* main = qobject_cast<const QMainWindow*>(window);
        main != nullptr && qobject_cast<const QMdiArea*>(main->centralWidget()) != nullptr)
        return window_type::mdi;
    if (const auto* dialog = qobject_cast<const QDialog*>(window))
        return dialog->isModal() ? window_type::response : window_type::popup;
    if (window->isWindow() || qobject_cast<const QMdiSubWindow*>(window->parentWidget()))
        return window_type::main;
    return window_type::child;
}

center_outcome center_position(const center_input& in) {
    if (!in.environment_ok)
        return {0, std::nullopt};
    const QPoint on_screen(half(in.screen_width - in.width), half(in.screen_height - in.height));
    // With a screen width of 1000 and a window width of 1200, half the difference is -100, which
    // is raised to 0.
    if (!in.has_frame)
        return {-2, QPoint(std::max(on_screen.x(), 0), std::max(on_screen.y(), 0))};
    if (in.state != window_state::normal)
        return {-2, std::nullopt};
    const bool fits_client = fits(in.client_width, in.client_height, in.width, in.height);
    const bool fits_screen = fits(in.screen_width, in.screen_height, in.width, in.height);
    const QPoint in_client(half(in.client_width - in.width), half(in.client_height - in.height));
    switch (in.type) {
        case window_type::child:
            if (fits_client) {
                if (in.is_active_sheet)
                    return {1, in_client};
                // For a child that is not the active sheet, the client area's offset within the
                // frame is added before the fraction is dropped: a height difference of 51 and a
                // top of 10 give 35.5, hence 35.
                const auto y = static_cast<int32_t>(
                    static_cast<double>(in.client_height - in.height) * 0.5 + in.client_top);
                return {1, QPoint(in_client.x(), y)};
            }
            return {-1, in.is_active_sheet ? QPoint(1, 1) : QPoint(1, in.client_top)};
        case window_type::mdi:
        case window_type::mdihelp:
            if (fits_screen)
                return {1, on_screen};
            break;
        case window_type::main:
        case window_type::popup:
        case window_type::response:
            // An active sheet is measured against the client area only; if it does not fit there,
            // it goes to the top left even when the screen would have room.
            if (in.is_active_sheet && fits_client)
                return {1, in_client};
            if (!in.is_active_sheet && fits_screen)
                return {1, on_screen};
            break;
    }
    return {-1, QPoint(1, 1)};
}

int16_t gf_w_center(QWidget* aw_window) {
    if (aw_window == nullptr)
        return 0;
    center_input in;
    const QScreen* screen = QGuiApplication::primaryScreen();
    in.environment_ok = screen != nullptr;
    if (screen != nullptr) {
        in.screen_width = to_units_x(screen->availableGeometry().width());
        in.screen_height = to_units_y(screen->availableGeometry().height());
    }
    // Size and movement apply to the widget that window_of returns, while state, type and the
    // active-sheet test look at aw_window itself.
    QWidget* moved = window_of(aw_window);
    w_lib_frame* frame = gw_frame();
    in.has_frame = frame != nullptr;
    if (frame != nullptr) {
        const QMdiArea* client = frame->mdi_1();
        in.client_width = to_units_x(client->width());
        in.client_height = to_units_y(client->height());
        in.client_top = to_units_y(client->mapTo(frame, QPoint(0, 0)).y());
        in.is_active_sheet = frame->get_active_sheet() == aw_window;
    }
    in.state = window_state_of(aw_window);
    in.type = window_type_of(aw_window);
    in.width = to_units_x(moved->frameGeometry().width());
    in.height = to_units_y(moved->frameGeometry().height());

    const center_outcome outcome = center_position(in);
    if (outcome.position) {
        QPoint position = units_to_pixels(*outcome.position);
        // The position counts from the corner of the available area, but a top-level window moves
        // in desktop coordinates. With a 30-pixel panel along the top, leaving this out would
        // place the window 30 pixels too high.
        if (moved->isWindow() && screen != nullptr)
            position += screen->availableGeometry().topLeft();
        moved->move(position);
    }
    return outcome.result;
}

}  // namespace tarnvik
