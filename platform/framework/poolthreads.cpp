// Each pool thread marked with a key of ours whose destructor runs again in the exit cleanup's
// second round, when every first-round destructor (Qt's among them) is done.
#include "platform/framework/poolthreads.h"

#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace tidewire {
namespace {

// Marks on a thread: set, then set again by the first round so that the second round comes.
char firstRound;
char secondRound;

struct ExitingThreads {
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;  // marking tasks running, of this finish
    int marked = 0;   // threads of the pool marked, of every finish
    int cleaned = 0;  // of them, threads through their exit cleanup
};

ExitingThreads& exiting()
{
    static ExitingThreads threads;
    return threads;
}

void afterCleanupRound(void* mark);

pthread_key_t cleanupKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t made {};
        pthread_key_create(&made, afterCleanupRound);
        return made;
    }();
    return key;
}

void afterCleanupRound(void* mark)
{
    if (mark == &firstRound) {
        pthread_setspecific(cleanupKey(), &secondRound);
        return;
    }
    ExitingThreads& threads = exiting();
    std::lock_guard guard(threads.lock);
    ++threads.cleaned;
    threads.changed.notify_all();
}

}  // namespace

void finishGlobalThreadPool(const std::function<void()>& waiting)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    ExitingThreads& threads = exiting();
    // One marking task per thread the pool may run, each held until all run: every thread of the
    // pool (and any it starts for them) takes one.
    const int count = pool->maxThreadCount();
    {
        std::lock_guard guard(threads.lock);
        threads.arrived = 0;
        threads.marked += count;
    }
    for (int i = 0; i < count; ++i) {
        pool->start([&threads, count] {
            pthread_setspecific(cleanupKey(), &firstRound);
            std::unique_lock guard(threads.lock);
            ++threads.arrived;
            threads.changed.notify_all();
            threads.changed.wait(guard, [&] { return threads.arrived == count; });
        });
    }
    pool->waitForDone();
    if (waiting)
        waiting();
    std::unique_lock guard(threads.lock);
    threads.changed.wait(guard, [&] { return threads.cleaned >= threads.marked; });
}

}  // namespace tidewire
