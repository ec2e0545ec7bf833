#pragma once

#include <functional>

namespace tarnvik {

// The run time's system beep: the one sound with which controls refuse input.
void system_beep();

// Replaces what system_beep does (empty: the platform's beep again) and
// returns what it did before. Tests count beeps with it, since the offscreen
// platform makes no sound.
std::function<void()> set_system_beep_handler(std::function<void()> handler);

}  // namespace tarnvik
