// Cross-thread calls: one queue for the process, guarded by one mutex, woken by one condition
// variable. Records live on the waiting caller's stack until they are answered.
#include "platform/framework/sentcalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>

namespace tidewire {
namespace {

struct PendingCall {
    const QObject* receiver;
    QThread* thread;
    const std::function<LRESULT()>* call;
    LRESULT result;
    bool done = false;
};

struct Calls {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<const QObject*> receivers;
    std::list<PendingCall*> queue;
};

Calls& calls()
{
    static Calls c;
    return c;
}

bool isLive(const QObject* receiver)
{
    return receiver == QCoreApplication::instance() || calls().receivers.count(receiver) != 0;
}

// Takes the first queued call aimed at this thread, or null.
PendingCall* takeCallFor(QThread* thread)
{
    for (auto it = calls().queue.begin(); it != calls().queue.end(); ++it) {
        if ((*it)->thread == thread) {
            PendingCall* pending = *it;
            calls().queue.erase(it);
            return pending;
        }
    }
    return nullptr;
}

// Runs queued calls for this thread; the lock is held on entry and exit, released while a call runs.
void serviceLocked(std::unique_lock<std::mutex>& lock)
{
    QThread* self = QThread::currentThread();
    while (PendingCall* pending = takeCallFor(self)) {
        lock.unlock();
        const LRESULT result = (*pending->call)();
        lock.lock();
        pending->result = result;
        pending->done = true;
        calls().changed.notify_all();
    }
}

}  // namespace

LRESULT sendCall(QObject* receiver, const std::function<LRESULT()>& call, LRESULT unanswered)
{
    std::unique_lock lock(calls().mutex);
    if (!receiver || !isLive(receiver))
        return unanswered;
    if (receiver->thread() == QThread::currentThread()) {
        lock.unlock();
        return call();
    }
    PendingCall pending{receiver, receiver->thread(), &call, unanswered};
    calls().queue.push_back(&pending);
    // Posted under the lock: the receiver cannot be retired (and so destroyed) meanwhile.
    QMetaObject::invokeMethod(receiver, [] { serviceSentCalls(); }, Qt::QueuedConnection);
    calls().changed.notify_all();
    calls().changed.wait(lock, [&] { return pending.done; });
    return pending.result;
}

void enlistReceiver(const QObject* receiver)
{
    std::lock_guard lock(calls().mutex);
    calls().receivers.insert(receiver);
}

void retireReceiver(const QObject* receiver)
{
    std::lock_guard lock(calls().mutex);
    calls().receivers.erase(receiver);
    for (auto it = calls().queue.begin(); it != calls().queue.end();) {
        if ((*it)->receiver == receiver) {
            (*it)->done = true;  // result already holds the unanswered value
            it = calls().queue.erase(it);
        } else {
            ++it;
        }
    }
    calls().changed.notify_all();
}

bool hasQueuedCall(const QObject* receiver)
{
    std::lock_guard lock(calls().mutex);
    for (const PendingCall* pending : calls().queue)
        if (pending->receiver == receiver)
            return true;
    return false;
}

void serviceSentCalls()
{
    std::unique_lock lock(calls().mutex);
    serviceLocked(lock);
}

bool waitServicingSentCalls(const std::function<bool()>& done, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto slice = std::chrono::milliseconds(2);
    QThread* self = QThread::currentThread();
    std::unique_lock lock(calls().mutex);
    for (;;) {
        serviceLocked(lock);
        lock.unlock();
        const bool finished = done();
        lock.lock();
        if (finished)
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        const auto wakeAt = std::min(deadline, now + slice);
        calls().changed.wait_until(lock, wakeAt, [&] {
            for (const PendingCall* pending : calls().queue)
                if (pending->thread == self)
                    return true;
            return false;
        });
    }
}

}  // namespace tidewire
