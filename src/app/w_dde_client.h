#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// The hand-over of a second start: sends its command line, unchanged, to the
// running instance as one execute on the service and topic "System", and
// reports a failure in a message box. It shows no window of its own.
class w_dde_client {
public:
    // How long a second start waits for the running instance's server, which
    // may still be starting.
    static constexpr int patience_ms = 5000;
    static constexpr int answer_ms = 10000;

    // Hands `as_commandparm` over to the server of `as_ddeappname`: 1 when it
    // was accepted, -1 when no channel opened, -2 when the execute failed.
    int16_t open(const QString& as_ddeappname, const QString& as_commandparm) const;
};

}  // namespace tarnvik
