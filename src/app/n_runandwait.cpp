/*
 * Runs a program and waits for it behind a modal progress dialog that can cancel it. The overload
 * taking an optional number does the work: it starts the child, spins a local event loop until the
 * child finishes or the user cancels, and turns the outcome into a result code. The other two
 * translate a window state or an event code into that number and call it.
 */
#include "n_runandwait.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>

#include "base/child_process.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

constexpr int16_t sw_hide = 0;
constexpr int16_t sw_shownormal = 1;
constexpr int16_t sw_showminimized = 2;
constexpr int16_t sw_showmaximized = 3;

}  // namespace

QString n_runandwait::waiting_text(const QString& program) {
    return QStringLiteral("Waiting for %1 to finish...").arg(QFileInfo(program).fileName());
}

std::optional<int16_t> n_runandwait::of_run(const QString& as_program,
                                            const QStringList& as_arguments,
                                            std::optional<int16_t> ai_showwindow, int* ai_signal) {
    // Cleared before any early return, so the caller never reads an old signal number.
    if (ai_signal)
        *ai_signal = 0;
    if (!ai_showwindow)
        return std::nullopt;
    if (as_program.isEmpty())
        return int16_t{-1};

    QProcess process;
    process.setProgram(as_program);
    process.setArguments(as_arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Has to come before start(), since it prepares how the child is launched.
    give_child_default_signals(process);
    process.start();
    if (!process.waitForStarted())
        return int16_t{-1};

    // Equal minimum and maximum make Qt show a busy indicator, as the child reports no progress.
    QProgressDialog waiting(waiting_text(as_program), QStringLiteral("Cancel"), 0, 0,
                            dialog_parent());
    waiting.setWindowTitle(QFileInfo(as_program).fileName());
    waiting.setWindowModality(Qt::ApplicationModal);
    waiting.setMinimumDuration(0);
    waiting.setAutoClose(false);
    waiting.setAutoReset(false);

    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&waiting, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    // The child may already have ended before finished was connected. Its signal would then never
    // reach the loop, and exec() would wait until the user cancelled.
    if (process.state() != QProcess::NotRunning) {
        waiting.show();
        loop.exec();
    }
    waiting.hide();
    // If the child ended by itself just as the user cancelled, the cancel is ignored and the real
    // outcome is reported below.
    if (cancelled && process.state() != QProcess::NotRunning) {
        process.kill();
        // Waits at most five seconds for the killed child to go; the result is 0 either way.
        process.waitForFinished(5000);
        return int16_t{0};
    }
    // A crash, or a write past the file size limit: the child did not get
    // to its end. For a child that crashed, Qt gives the signal as the
    // exit code.
    if (process.exitStatus() == QProcess::CrashExit) {
        if (ai_signal)
            *ai_signal = process.exitCode();
        return ended_by_signal;
    }
    // Means the child ended normally; its own exit code is not examined.
    return int16_t{1};
}

int16_t n_runandwait::of_run(const QString& as_program, const QStringList& as_arguments,
                             std::optional<window_state> a_windowstate) {
    if (!a_windowstate)
        return 0;
    int16_t show = sw_shownormal;
    switch (*a_windowstate) {
        case window_state::normal:
            show = sw_shownormal;
            break;
        case window_state::minimized:
            show = sw_showminimized;
            break;
        case window_state::maximized:
            show = sw_showmaximized;
            break;
    }
    // Dereferencing is sound because the called overload returns null only for a missing number,
    // and show always has one.
    return *of_run(as_program, as_arguments, std::optional<int16_t>(show));
}

std::optional<int16_t> n_runandwait::of_run(const QString& as_program,
                                            const QStringList& as_arguments,
                                            std::optional<trigevent> a_windowstate,
                                            int* ai_signal) {
    if (ai_signal)
        *ai_signal = 0;
    // Only the code of trigevent_hidden is accepted; a null or any other event gives null and
    // starts nothing.
    if (!a_windowstate || a_windowstate->code != trigevent_hidden.code)
        return std::nullopt;
    return of_run(as_program, as_arguments, std::optional<int16_t>(sw_hide), ai_signal);
}

}  // namespace tarnvik
