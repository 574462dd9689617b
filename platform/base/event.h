// Event: a flag one thread sets and another waits for, alone or polled together with other
// descriptors (its handle is readable while it is set). Setting it again before it is taken leaves
// it set once; taking it resets it (auto-reset); waiting leaves it set.
#pragma once

#include "platform/base/filedescriptor.h"

#include <chrono>

namespace tidewire {

class Event {
public:
    Event();  // not set; valid() is false when the system had no descriptor for it

    bool valid() const noexcept { return m_fd.valid(); }
    // For poll(), and for a thread that is handed only the handle (in its parameter block).
    int handle() const noexcept { return m_fd.get(); }

    void set() noexcept;
    bool take() noexcept;
    bool wait(std::chrono::nanoseconds timeout) const noexcept;

private:
    FileDescriptor m_fd;
};

// The operations on an event's handle.
void setEvent(int handle) noexcept;
// Resets the event; whether it was set.
bool takeEvent(int handle) noexcept;
// Waits up to `timeout` for the event to be set; true when it is (it stays set).
bool waitForEvent(int handle, std::chrono::nanoseconds timeout) noexcept;

}  // namespace tidewire
