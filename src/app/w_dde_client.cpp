#include "w_dde_client.h"

#include <QLocalSocket>

#include "runtime/dialogs.h"
#include "runtime/instance_channel.h"

namespace tarnvik {

int16_t w_dde_client::open(const QString& as_ddeappname, const QString& as_commandparm) const {
    const QString title = QStringLiteral("DDE Client Error");
    auto channel =
        instance_channel::open_channel(as_ddeappname, QStringLiteral("System"), patience_ms);
    if (!channel) {
        message_box(title, QStringLiteral("Error on Open Channel for %1!").arg(as_ddeappname));
        return -1;
    }
    const int32_t rc = instance_channel::exec_remote(*channel, as_commandparm, answer_ms);
    instance_channel::close_channel(*channel);
    if (rc < 0) {
        message_box(title, QStringLiteral("ExecRemote ('%1') = %2").arg(as_commandparm).arg(rc));
        return -2;
    }
    return 1;
}

}  // namespace tarnvik
