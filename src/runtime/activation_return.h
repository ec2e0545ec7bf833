#pragma once

#include <QPointer>
#include <QWidget>

namespace tarnvik {

// The window active as a modal window opens (a dialog, a job's progress)
// takes the activation back as the modal window goes, and Qt's focus with
// it. A window manager gives it back in its own time, where one runs; where
// none does, nothing would. And a dialog that closes while a popup of its
// own is open (the completer under its name field) may leave the activation
// with no window at all: the window's controls would hear no key until the
// user clicked it.
//
//   const activation_return back;   // before the modal window opens
//   ... exec() or show() and hide() it ...
class activation_return {
public:
    activation_return();
    ~activation_return();
    activation_return(const activation_return&) = delete;
    activation_return& operator=(const activation_return&) = delete;

private:
    QPointer<QWidget> window_;
};

}  // namespace tarnvik
