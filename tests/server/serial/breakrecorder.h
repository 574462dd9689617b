// A recorder of the port layer's break calls: a pseudo-terminal shows no break, so the calls are
// recorded on their way to the device (and still made). Calls come on the GUI thread only.
#pragma once

#include "platform/serial/ttydevice.h"

#include <chrono>
#include <vector>

namespace serialtest {

class BreakRecorder {
public:
    struct Call {
        int fd;
        bool on;
        std::chrono::steady_clock::time_point at;
    };
    BreakRecorder()
    {
        calls().clear();
        m_previous = tidewire::setBreakControl(&record);
    }
    ~BreakRecorder() { tidewire::setBreakControl(m_previous); }
    BreakRecorder(const BreakRecorder&) = delete;
    BreakRecorder& operator=(const BreakRecorder&) = delete;
    static std::vector<Call>& calls()
    {
        static std::vector<Call> recorded;
        return recorded;
    }

private:
    static int record(int fd, bool on)
    {
        calls().push_back({fd, on, std::chrono::steady_clock::now()});
        return tidewire::systemBreakControl(fd, on);
    }
    tidewire::BreakControl m_previous;
};

}  // namespace serialtest
