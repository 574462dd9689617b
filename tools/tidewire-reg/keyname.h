// Key names as the command line writes them: a root (HKLM, HKCU, HKCR, HKU or the long names)
// followed by a backslash-separated path.
#pragma once

#include "platform/registry/registry.h"

#include <string>

namespace tidewire::reg {

struct KeyName {
    HKEY root = nullptr;
    std::string rootName;  // the long name, HKEY_LOCAL_MACHINE
    std::string path;      // below the root, without a trailing backslash; "" for the root

    // HKEY_LOCAL_MACHINE\path, as output shows the key.
    std::string display() const { return path.empty() ? rootName : rootName + "\\" + path; }
};

// Throws ToolError for an unknown root.
KeyName parseKeyName(const std::string& text);

}  // namespace tidewire::reg
