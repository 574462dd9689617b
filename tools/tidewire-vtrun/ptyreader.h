// A thread that keeps reading a program's pty into a queue, so the program never waits while the
// window paints; the GUI thread takes what has come (take()) when wakeFd() turns readable, which
// it does each time the queue goes from empty to not empty, and at the end. The queue is bounded:
// past kMaxQueued bytes the reader pauses until the GUI thread catches up.
#pragma once

#include "platform/base/event.h"
#include "tools/tidewire-vtrun/ptychild.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tidewire::vtrun {

class PtyReader {
public:
    static constexpr std::size_t kMaxQueued = 8 << 20;

    explicit PtyReader(PtyChild& child);
    ~PtyReader();  // stops and joins the thread
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    // An event's handle, readable while there is something to take.
    int wakeFd() const { return m_wake.handle(); }
    // What came since the last call; `ended` once the program closed the terminal and all its
    // output has been taken. Clears the wake-up.
    std::string take(bool& ended);

private:
    void run();

    PtyChild& m_child;
    Event m_wake;
    std::mutex m_mutex;
    std::condition_variable m_roomFreed;
    std::string m_queue;
    bool m_ended = false;
    bool m_stop = false;
    std::thread m_thread;  // last: starts once everything above exists
};

}  // namespace tidewire::vtrun
