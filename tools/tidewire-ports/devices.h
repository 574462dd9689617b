// The machine's serial devices and what opening one tells: it answers, it is missing, the user
// may not open it (the dialout group), another program holds it, or it is no serial device.
#pragma once

#include <string>
#include <vector>

namespace ports {

enum class Probe { Answers, Missing, NoPermission, InUse, NotSerial, Silent };

// Opens `path` the way a port opens it, without holding it exclusively afterwards, and says
// what came of it. A pty answers; a ttyS without a UART behind it is Silent.
Probe probe(const std::string& path);

// One line of text for a probe that did not answer ("no such device", ...).
std::string probeText(Probe probe);

struct Device {
    std::string path;    // as it is listed: /dev/serial/by-id/... or /dev/ttyUSB0
    std::string target;  // the device a by-id name points at, else empty
    Probe state = Probe::Answers;
};

// /dev/serial/by-id entries first (sorted), then ttyUSB*, ttyACM* and ttyS* (in number order)
// that no by-id entry names. ttyS* that do not answer are left out; `unopened` counts those the
// user may not open (their state is unknown).
std::vector<Device> serialDevices(int& unopened);

}  // namespace ports
