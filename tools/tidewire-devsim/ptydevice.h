// The simulated device's side of a pseudo-terminal, linked as a COM port of the prefix.
// The slave stays open here, so what the device sends before a port is opened waits for it.
#pragma once

#include "platform/base/filedescriptor.h"

#include <string>

namespace devsim {

class PtyDevice {
public:
    // Opens a raw pty and links prefix/ports/<com> to its slave (replacing a stale link).
    // Throws std::runtime_error with a message naming what failed.
    PtyDevice(const std::string& prefix, const std::string& com);
    ~PtyDevice();  // removes the link if it still names this pty
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    int fd() const { return m_master.get(); }  // non-blocking device side
    const std::string& slavePath() const { return m_slavePath; }
    const std::string& linkPath() const { return m_linkPath; }
    // Bytes written by the device that the port has not read yet.
    int pendingForPort() const;

private:
    tidewire::FileDescriptor m_master;
    tidewire::FileDescriptor m_slaveKeeper;
    std::string m_slavePath;
    std::string m_linkPath;
};

}  // namespace devsim
