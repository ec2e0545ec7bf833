#pragma once

namespace tarnvik {

// Shows the wait cursor over the whole application for as long as it lives.
// Guards nest: the cursor comes back when the last one ends. Without a GUI
// application it does nothing.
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
