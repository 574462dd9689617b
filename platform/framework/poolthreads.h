// The end of Qt's global thread pool (it paints large areas there), waited for to the point where
// each of its threads has freed Qt's record of it.
//
// Qt's pool threads are detached: QThreadPool::waitForDone() returns as soon as a thread's run has
// finished, and the thread frees its record (QThreadData) later, in its exit cleanup, through a key
// that QtCore deletes when the process exits. A thread still in between when the process exits
// never frees it: LeakSanitizer reports it, and on a busy machine it happens now and then.
#pragma once

#include <functional>

namespace tidewire {

// Ends every thread of the global pool and returns once each has been through its exit cleanup.
// `waiting` (for tests) runs when the pool's threads have finished their runs and the wait for
// their cleanup begins.
void finishGlobalThreadPool(const std::function<void()>& waiting = {});

// Finishes the global pool when it goes: made right after the application object, so that it
// goes after everything that paints and before the application object.
class GlobalThreadPoolEnd {
public:
    GlobalThreadPoolEnd() = default;
    ~GlobalThreadPoolEnd() { finishGlobalThreadPool(); }
    GlobalThreadPoolEnd(const GlobalThreadPoolEnd&) = delete;
    GlobalThreadPoolEnd& operator=(const GlobalThreadPoolEnd&) = delete;
};

}  // namespace tidewire
