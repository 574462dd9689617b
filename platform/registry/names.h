// Key and value names: the case folding that makes them match without regard to case (ASCII and
// ISO-8859-1 letters), and splitting a backslash-separated key path into its names.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace tidewire::registry {

// Longest key name, in characters; longer names are refused as on the platform.
inline constexpr std::size_t maxKeyNameLength = 255;

// The name with every lower-case ISO-8859-1 letter made upper case; names that fold alike match.
std::string foldName(std::string_view name);

// Splits "a\b\c" into {"a", "b", "c"}. A null or empty path is no names (the key itself); one
// trailing backslash is allowed. A leading backslash or an empty name inside gives ERROR_BADKEY,
// a name longer than maxKeyNameLength ERROR_INVALID_PARAMETER.
LONG splitKeyPath(const char* path, std::vector<std::string>& names);

}  // namespace tidewire::registry
