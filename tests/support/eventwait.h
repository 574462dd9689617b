// Runs the Qt event loop until a condition holds, waking at every event (at least ten times a
// second), within a generous bound: for waits on answers that arrive as events.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace tidewire::test {

inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

}  // namespace tidewire::test
