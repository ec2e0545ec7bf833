/*
 * Gives started programs the default SIGXFSZ action, in the child alone or process-wide for a
 * scope.
 */
#include "base/child_process.h"

#include <QProcess>

#include "base/whole_write.h"

namespace tarnvik {

void give_child_default_signals(QProcess& process) {
    process.setChildProcessModifier([] { restore_the_size_limit_signal(); });
}

default_signals_here::default_signals_here() {
    ::sigaction(SIGXFSZ, nullptr, &held_);
    // Only after the save above, or held_ would record the default.
    restore_the_size_limit_signal();
}

default_signals_here::~default_signals_here() {
    ::sigaction(SIGXFSZ, &held_, nullptr);
}

}  // namespace tarnvik
