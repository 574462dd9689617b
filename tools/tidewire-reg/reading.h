// Reading an open key whole: its subkeys' names and its values, in the registry's name order.
#pragma once

#include "tools/tidewire-reg/valuetext.h"

#include "platform/registry/registry.h"

#include <optional>
#include <string>
#include <vector>

namespace tidewire::reg {

// `what` names the key in error messages. Failures throw ToolError.
std::vector<std::string> subKeyNames(HKEY key, const std::string& what);
std::vector<Value> allValues(HKEY key, const std::string& what);
// The value, or nothing when the key has no value of that name.
std::optional<Value> readValue(HKEY key, const std::string& name, const std::string& what);

}  // namespace tidewire::reg
