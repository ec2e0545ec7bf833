#pragma once

#include <QString>

namespace tarnvik {

// The single-instance test of a start.
class nvo_mutex {
public:
    // Creates the named lock of this user (kept until the process ends) and
    // tells whether it existed already, that is, whether another instance of
    // the program runs. False also when the lock cannot be made for another
    // reason: the program then starts as a first instance.
    bool of_isrunning(const QString& as_mutex_name) const;
};

}  // namespace tarnvik
