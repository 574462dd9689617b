// ToolError: a failure the command reports on stderr before exiting with code 1.
#pragma once

#include "platform/base/wintypes.h"

#include <stdexcept>
#include <string>

namespace tidewire::reg {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<what>: <text of code>", with the registry's detail (the hive file and cause) when it has one.
[[noreturn]] void failWithCode(const std::string& what, LONG code);

}  // namespace tidewire::reg
