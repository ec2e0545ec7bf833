#include "nvo_mutex.h"

#include "runtime/instance_channel.h"

namespace tarnvik {

bool nvo_mutex::of_isrunning(const QString& as_mutex_name) const {
    return instance_channel::lock_exists(as_mutex_name);
}

}  // namespace tarnvik
