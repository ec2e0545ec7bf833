#pragma once

// Drives response windows in tests: while a scoped_response_runner
// lives, every response window that opens is shown and handed to the test's
// function, which acts on it as a user would and closes it; the opener then
// reads the answer as usual, and no modal loop ever runs.

#include <QApplication>
#include <functional>
#include <utility>

#include "runtime/response_window.h"

namespace tarnvik::test {

class scoped_response_runner {
public:
    explicit scoped_response_runner(std::function<void(response_window&)> act) {
        response_window::set_runner([this, act = std::move(act)](response_window& dialog) {
            ++opened;
            dialog.show();
            QApplication::processEvents();
            act(dialog);
            still_open = still_open || dialog.isVisible();
            dialog.hide();
        });
    }
    ~scoped_response_runner() { response_window::set_runner({}); }
    scoped_response_runner(const scoped_response_runner&) = delete;
    scoped_response_runner& operator=(const scoped_response_runner&) = delete;

    int opened = 0;
    // Whether a dialog was still open when the test's function returned.
    bool still_open = false;
};

}  // namespace tarnvik::test
