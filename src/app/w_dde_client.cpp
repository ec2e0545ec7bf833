/*
 * Hands a command line to the running instance over a local channel, trying again until it is
 * accepted, the instance is gone or the time is up. Each round opens a fresh channel, executes and
 * closes it before looking at the result. Message boxes appear just for the two failures, not when
 * the instance has ended.
 */
#include "w_dde_client.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <optional>

#include "runtime/dialogs.h"
#include "runtime/instance_channel.h"

namespace tarnvik {

int16_t w_dde_client::open(const QString& as_ddeappname, const QString& as_commandparm,
                           const std::function<bool()>& still_running) const {
    const QString title = QStringLiteral("DDE Client Error");
    const QString topic = QStringLiteral("System");
    const QDeadlineTimer deadline(patience_ms);
    std::optional<int32_t> failed_execute;
    for (;;) {
        if (auto channel = instance_channel::open_channel(as_ddeappname, topic, 0)) {
            const int32_t rc = instance_channel::exec_remote(*channel, as_commandparm, answer_ms);
            instance_channel::close_channel(*channel);
            if (rc >= 0)
                return 1;
            failed_execute = rc;  // the server went away without an answer: look again
        }
        // Asked after the attempt, so a command line that was accepted is not reported as left to
        // the caller.
        if (still_running && !still_running())
            return instance_ended;
        if (deadline.hasExpired())
            break;
        QThread::msleep(retry_ms);
    }
    // One failed execute decides the answer, even if later rounds found no server at all: -2, not
    // -1.
    if (failed_execute) {
        message_box(
            title,
            QStringLiteral("ExecRemote ('%1') = %2").arg(as_commandparm).arg(*failed_execute));
        return -2;
    }
    message_box(title, QStringLiteral("Error on Open Channel for %1!").arg(as_ddeappname));
    return -1;
}

}  // namespace tarnvik
