// The COM ports of the prefix: ports/COMn, a symbolic link naming the device behind COMn; a COM
// port without a link is /dev/ttyS<n-1>.
#pragma once

#include <optional>
#include <string>

namespace ports {

// n for "COMn" (any case, 1..255); nothing for another name.
std::optional<int> comNumber(const std::string& name);

// The link file of COMn in the current prefix.
std::string linkPath(int com);

struct ComPort {
    int number = 0;
    bool linked = false;
    std::string device;  // the link's target, or /dev/ttyS<n-1> without a link
};
ComPort comPort(int com);

// Makes COMn name `device` (replacing an earlier link). Throws std::runtime_error with the
// text to show when the device is missing, not a serial device or not the user's to open, or
// the prefix cannot take the link.
void link(int com, const std::string& device);
// Removes the link of COMn; throws when there is none, or ports/COMn is not a link.
void unlink(int com);

// The hint for a device the user may not open.
extern const char* const kDialoutHint;

}  // namespace ports
