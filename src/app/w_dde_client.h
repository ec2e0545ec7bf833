#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace tarnvik {

// The hand-over of a second start: sends its command line, unchanged, to the
// running instance as one execute on the service and topic "System", and
// reports a failure in a message box. It shows no window of its own.
class w_dde_client {
public:
    // How long a second start waits for the running instance's server, which
    // may still be starting, or be closing.
    static constexpr int patience_ms = 5000;
    static constexpr int answer_ms = 10000;
    // How often a start that finds no server looks again.
    static constexpr int retry_ms = 100;
    // The answer of `open` when the running instance ended before it took the
    // command line.
    static constexpr int16_t instance_ended = 0;

    // Hands `as_commandparm` over to the server of `as_ddeappname`: 1 when it
    // was accepted, -1 when no channel opened, -2 when the execute failed.
    //
    // While no server takes the command line (none answers yet, or one went
    // away without an answer, as a closing instance's does), it tries again
    // for up to patience_ms, and asks `still_running`, when given, each time
    // whether the running instance is still there. When it says no, `open`
    // shows nothing and answers instance_ended: the command line is the
    // caller's to open.
    int16_t open(const QString& as_ddeappname, const QString& as_commandparm,
                 const std::function<bool()>& still_running = {}) const;
};

}  // namespace tarnvik
