#pragma once

// Runs what the event loop would: posted events and deferred deletions, and
// waits for the lists' loads under way, which end on threads of their own
// and hand their rows over by a queued signal, and for their jobs to end.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include "views/udw_library_list.h"

namespace tarnvik::test {

inline void settle() {
    const auto turn = [] {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    turn();
    // A load of a test's library ends within seconds, even under sanitizers
    // on a loaded machine; one held by a test's hook is the test's to end.
    QElapsedTimer waited;
    waited.start();
    while ((udw_library_list::loads_under_way() > 0 || udw_library_list::jobs_running() > 0) &&
           waited.elapsed() < 60'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
        turn();
    }
}

}  // namespace tarnvik::test
