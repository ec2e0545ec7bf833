#pragma once

#include <QString>

namespace tarnvik {

// The single-instance test of a start.
class nvo_mutex {
public:
    // `as_service`: the service on which a running instance serves (topic
    // "System"); empty when none is to be asked.
    explicit nvo_mutex(QString as_service = {});

    // Creates the named lock of this user (kept until the process ends) and
    // tells whether it existed already, that is, whether another instance of
    // the program runs. A lock that no live process holds is stale and taken
    // over, unless a server still answers on the service. False also when the
    // lock cannot be made for another reason: the program then starts as a
    // first instance.
    bool of_isrunning(const QString& as_mutex_name) const;

private:
    QString service_;
};

}  // namespace tarnvik
