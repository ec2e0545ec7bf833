/*
 * Runs an installed handler or else the platform's beep; both functions reach the handler through
 * one function-local static.
 */
#include "runtime/system_beep.h"

#include <QApplication>
#include <utility>

namespace tarnvik {

namespace {

std::function<void()>& beep_handler() {
    // Made on first use, so it exists however early a handler is set.
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void system_beep() {
    if (const auto& handler = beep_handler())
        handler();
    else
        QApplication::beep();
}

std::function<void()> set_system_beep_handler(std::function<void()> handler) {
    return std::exchange(beep_handler(), std::move(handler));
}

}  // namespace tarnvik
