#pragma once
// Runs the main thread's events until `done` holds or `timeoutMs` has passed;
// says whether `done` came.  The wait ends on what it waits for, so a loaded
// machine only makes it longer, and the timeout is the bound of a fault.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace dd::test {

inline bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace dd::test
