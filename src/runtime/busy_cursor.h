#pragma once

namespace tarnvik {

// Shows the wait cursor over the whole application for as long as it lives.
// Guards nest: the cursor comes back when the last one ends. Without a GUI
// application it does nothing.
//
// A modal window (a message box, a file dialog, a response window, the
// list's sort and filter dialogs) that shows while a guard lives shows the
// arrow instead, since it waits for the user, not the user for it; the wait
// cursor comes back when the window hides or is destroyed. A modal window is
// expected to close before the guard that was live when it opened ends, as
// one opened from within the guarded work does.
class busy_cursor {
public:
    busy_cursor();
    ~busy_cursor();
    busy_cursor(const busy_cursor&) = delete;
    busy_cursor& operator=(const busy_cursor&) = delete;

private:
    bool set_ = false;
};

}  // namespace tarnvik
