/*
 * Tells a start whether another instance runs by testing a named lock, and lets the lock test ask
 * the service's server when one is named.
 */
#include "nvo_mutex.h"

#include <utility>

#include "runtime/instance_channel.h"

namespace tarnvik {

nvo_mutex::nvo_mutex(QString as_service) : service_(std::move(as_service)) {}

bool nvo_mutex::of_isrunning(const QString& as_mutex_name) const {
    if (service_.isEmpty())
        return instance_channel::lock_exists(as_mutex_name);
    return instance_channel::lock_exists(as_mutex_name, [this] {
        return instance_channel::server_answers(service_, QStringLiteral("System"));
    });
}

}  // namespace tarnvik
