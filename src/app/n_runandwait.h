#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "runtime/window_state.h"

namespace tarnvik {

// The run time's event code that selects a hidden window for a child program.
struct trigevent {
    int16_t code;
};
inline constexpr trigevent trigevent_hidden{30};

// Runs another program as a child process and waits until it has ended. The
// program gets its arguments as a list, never through a shell. While it runs,
// an application-modal window says so and offers Cancel, which ends the
// program; nothing else of the program can be used meanwhile, and the window
// system goes on being served.
class n_runandwait {
public:
    // 1 when the child was started and has ended on its own (whatever its
    // exit code), ended_by_signal when a signal ended it (a crash, a write
    // past the file size limit), 0 when the user cancelled and the child was
    // ended, -1 when it could not be started; nothing when the show command
    // is null. `ai_signal`, when given, receives the signal that ended the
    // child, else 0. The show command is the child's first window state; a
    // Linux program chooses its own, so it only has to be given. The child
    // gets the system's default signals, not what the program set for itself
    // (base/child_process.h).
    std::optional<int16_t> of_run(const QString& as_program, const QStringList& as_arguments,
                                  std::optional<int16_t> ai_showwindow, int* ai_signal = nullptr);
    // With a window state: 0 for a null state, without starting anything.
    int16_t of_run(const QString& as_program, const QStringList& as_arguments,
                   std::optional<window_state> a_windowstate);
    // With an event code: code 30 runs the child hidden; any other code, or
    // none, gives nothing without starting anything.
    std::optional<int16_t> of_run(const QString& as_program, const QStringList& as_arguments,
                                  std::optional<trigevent> a_windowstate, int* ai_signal = nullptr);

    // What of_run gives for a child that a signal ended.
    static constexpr int16_t ended_by_signal = -2;

    // The text of the waiting window.
    static QString waiting_text(const QString& program);
};

}  // namespace tarnvik
