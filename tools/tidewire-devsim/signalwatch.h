// SIGINT, SIGTERM and SIGHUP as a pollable descriptor (signalfd), so the main loop ends cleanly.
#pragma once

namespace devsim {

class SignalWatch {
public:
    SignalWatch();   // blocks the signals and opens the descriptor; throws on failure
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int fd() const { return m_fd; }
    // True when a stop signal is waiting (consumes it).
    bool stopRequested() const;

private:
    int m_fd = -1;
};

}  // namespace devsim
