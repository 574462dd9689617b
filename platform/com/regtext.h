// Reading a registry text value whole (REG_SZ or REG_EXPAND_SZ), for class lookup and
// registration checks.
#pragma once

#include "platform/registry/regkey.h"

#include <optional>
#include <string>

namespace tidewire::com {

// The value's text without trailing NULs; nullopt when the value is missing, of another type
// (error = ERROR_INVALID_DATA), or unreadable (error = the registry's code).
std::optional<std::string> readTextValue(HKEY key, const char* valueName, LONG& error);

}  // namespace tidewire::com
