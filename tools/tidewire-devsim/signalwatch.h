// SIGINT, SIGTERM and SIGHUP as a pollable descriptor (signalfd), so the main loop ends cleanly.
#pragma once

#include "platform/base/filedescriptor.h"

namespace devsim {

class SignalWatch {
public:
    SignalWatch();   // blocks the signals and opens the descriptor; throws on failure
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int fd() const { return m_fd.get(); }
    // True when a stop signal is waiting (consumes it).
    bool stopRequested() const;

private:
    tidewire::FileDescriptor m_fd;
};

}  // namespace devsim
