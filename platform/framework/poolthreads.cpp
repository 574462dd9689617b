// Each pool thread marked with a key of ours whose destructor runs again in the exit cleanup's
// second round, when every first-round destructor (Qt's among them) is done; then, where the
// kernel can tell (a pidfd of a thread), the thread's end itself, so that nothing of it (the
// sanitizers' own cleanup comes in a later round) still runs when the process goes on to exit.
#include "platform/framework/poolthreads.h"

#include "platform/base/filedescriptor.h"

#include <QThreadPool>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace tidewire {
namespace {

// Marks on a thread: set, then set again by the first round so that the second round comes.
char firstRound;
char secondRound;

struct ExitingThreads {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<pid_t> ids;  // this finish's threads: its marking tasks running
    int marked = 0;   // threads of the pool marked, of every finish
    int cleaned = 0;  // of them, threads through their exit cleanup
};

#ifndef PIDFD_THREAD
#define PIDFD_THREAD O_EXCL
#endif

// Returns once the thread `id` of this process has ended (at once where the kernel has no pidfd
// of a thread).
void waitForThreadEnd(pid_t id)
{
    const FileDescriptor thread(static_cast<int>(syscall(SYS_pidfd_open, id, PIDFD_THREAD)));
    if (!thread)
        return;
    pollfd ended {thread.get(), POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
}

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
        threads.ids.clear();
        threads.marked += count;
    }
    for (int i = 0; i < count; ++i) {
        pool->start([&threads, count] {
            pthread_setspecific(cleanupKey(), &firstRound);
            std::unique_lock guard(threads.lock);
            threads.ids.push_back(static_cast<pid_t>(syscall(SYS_gettid)));
            threads.changed.notify_all();
            threads.changed.wait(guard, [&] { return threads.ids.size() == static_cast<std::size_t>(count); });
        });
    }
    pool->waitForDone();
    if (waiting)
        waiting();
    std::vector<pid_t> ids;
    {
        std::unique_lock guard(threads.lock);
        threads.changed.wait(guard, [&] { return threads.cleaned >= threads.marked; });
        ids = threads.ids;
    }
    for (const pid_t id : ids)
        waitForThreadEnd(id);
}

}  // namespace tidewire
