#include "activation_return.h"

#include <QApplication>

namespace tarnvik {

activation_return::activation_return() : window_(QApplication::activeWindow()) {}

activation_return::~activation_return() {
    // Asked even of a window Qt holds active still: a window that closed
    // over it may have taken the activation in the window system, which
    // tells Qt only later.
    if (window_ == nullptr || !window_->isVisible())
        return;
    window_->activateWindow();               // the window system's activation
    QApplication::setActiveWindow(window_);  // Qt's, without waiting for it
}

}  // namespace tarnvik
