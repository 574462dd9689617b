// A pseudo-terminal pair in raw mode, the stand-in for a serial device: the device side (master)
// is non-blocking, and the port side (slave) is kept open so that nothing written before a port
// opens it is lost. Both descriptors close on exec.
#pragma once

#include <string>

namespace tidewire {

struct RawPty {
    int master = -1;
    int slaveKeeper = -1;
    std::string slavePath;
};

// Opens the pair; false (with errno set) when the system has no pseudo-terminal to give.
bool openRawPty(RawPty& pty);

}  // namespace tidewire
