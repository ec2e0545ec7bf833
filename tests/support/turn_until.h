#pragma once

// Turns the event loop until a condition holds, for work that ends on a
// thread of its own and tells the window by a queued signal.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tarnvik::test {

// Turns the event loop until `done` holds or ten seconds have passed:
// whether it holds.
template <class Done>
bool turn_until(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace tarnvik::test
