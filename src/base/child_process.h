#pragma once

#include <csignal>

class QProcess;

namespace tarnvik {

// A program this one starts gets the system's default for the signals the
// program set for itself, not what the program set. The program ignores SIGXFSZ
// (fail_writes_past_the_size_limit, whole_write.h) so that a write past a
// file size limit fails and is told; a disposition that is ignored survives
// exec, and a tool or viewer that inherited it would go on past such a write
// and leave a cut file where the system would have ended it.
//
// Every QProcess the program starts is handed to
// give_child_default_signals before it starts; a child that a library
// starts for the program (Qt's desktop services) is started within a
// default_signals_here.

// Has `process` restore, in the child between fork and exec, the system's
// default. Set before start(); it replaces any other child modifier of
// `process`.
void give_child_default_signals(QProcess& process);

// While it lives, this process itself has the system's default, so that a
// child started meanwhile by code the program does not own inherits it; what
// the program set is set again when it goes. Only for the moment of a
// start on the user-interface thread: a write past the size limit meanwhile
// would end the program.
class default_signals_here {
public:
    default_signals_here();
    ~default_signals_here();
    default_signals_here(const default_signals_here&) = delete;
    default_signals_here& operator=(const default_signals_here&) = delete;

private:
    struct sigaction held_ {};  // what the program had set, given back at the end
};

}  // namespace tarnvik
