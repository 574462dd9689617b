// The global pool's end: QThreadPool::waitForDone() returns while a thread has yet to go through
// its exit cleanup (where Qt frees its record of the thread); finishGlobalThreadPool() returns
// only after every thread of the pool has.
#include "platform/framework/poolthreads.h"

#include <QThreadPool>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Shared by the pool's threads and the test.
struct Exits {
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;     // tasks holding their thread
    bool open = false;   // the threads may go on with their exit
    int exited = 0;      // threads past the hold
};

Exits exits;

// Made on a pool thread: its destruction, at the thread's exit, waits for the test to open.
struct ExitHold {
    ~ExitHold()
    {
        std::unique_lock guard(exits.lock);
        exits.changed.wait(guard, [] { return exits.open; });
        ++exits.exited;
    }
};

class PoolEnd : public ::testing::TestWithParam<int> {};

TEST_P(PoolEnd, ReturnsOnlyOnceEveryThreadHasBeenThroughItsExit)
{
    const int threads = GetParam();
    {
        std::lock_guard guard(exits.lock);
        exits.started = 0;
        exits.open = false;
        exits.exited = 0;
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(-1);
    // Each task held until all run, so that every thread takes one.
    for (int i = 0; i < threads; ++i) {
        pool->start([threads] {
            thread_local ExitHold hold;
            std::unique_lock guard(exits.lock);
            ++exits.started;
            exits.changed.notify_all();
            exits.changed.wait(guard, [threads] { return exits.started == threads; });
        });
    }
    int exitedWhenPoolDone = -1;
    tidewire::finishGlobalThreadPool([&] {
        std::lock_guard guard(exits.lock);
        exitedWhenPoolDone = exits.exited;
        exits.open = true;
        exits.changed.notify_all();
    });
    std::lock_guard guard(exits.lock);
    EXPECT_EQ(0, exitedWhenPoolDone);  // the pool said done with every thread still held in its exit
    EXPECT_EQ(threads, exits.exited);
}

INSTANTIATE_TEST_SUITE_P(Threads, PoolEnd, ::testing::Values(1, 3));

// Twice over (an unused pool, then one just finished), and the pool still runs work after it,
// as the application object's own end does.
TEST(PoolEndAgain, CanFinishAgainAndThePoolStillWorksAfterIt)
{
    tidewire::finishGlobalThreadPool();
    tidewire::finishGlobalThreadPool();
    bool ran = false;
    QThreadPool::globalInstance()->start([&ran] { ran = true; });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(ran);
    tidewire::finishGlobalThreadPool();
}

}  // namespace
