#pragma once

// Runs what the event loop would: posted events and deferred deletions.

#include <QApplication>
#include <QEvent>

namespace tarnvik::test {

inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace tarnvik::test
