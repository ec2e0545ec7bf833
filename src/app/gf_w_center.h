#pragma once

#include <QPoint>
#include <cstdint>
#include <optional>

#include "runtime/window_state.h"

class QWidget;

namespace tarnvik {

// The run time's window types.
enum class window_type { main, child, popup, response, mdi, mdihelp };

// The type a window of this program has: a frame around an MDI area is mdi, a
// modal dialog response, another dialog popup, a sheet or another top-level
// window main, and a widget inside another child.
window_type window_type_of(const QWidget* window);

// What centring a window looks at, all in window units.
struct center_input {
    bool environment_ok = true;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    bool has_frame = true;
    int32_t client_width = 0;
    int32_t client_height = 0;
    int32_t client_top = 0;
    bool is_active_sheet = false;
    window_state state = window_state::normal;
    window_type type = window_type::main;
    int32_t width = 0;
    int32_t height = 0;
};

// The result code and the position to move to, if any.
struct center_outcome {
    int16_t result;
    std::optional<QPoint> position;
};

// Where a window goes: centred in the frame's client area or on the screen,
// by its type and whether it is the active sheet and fits (result 1); at the
// top left when it does not fit (-1); on the screen without a fit test when
// there is no frame (-2; never at a negative position, so its title bar stays
// on the screen); not at all when it is not in the normal state (-2) or the
// screen is not known (0).
center_outcome center_position(const center_input& in);

// Moves `aw_window` as center_position says and returns the result.
int16_t gf_w_center(QWidget* aw_window);

}  // namespace tarnvik
