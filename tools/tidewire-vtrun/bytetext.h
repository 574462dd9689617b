// Bytes as one line of readable text and back: printable ASCII stands for itself, the rest is
// written as \e \r \n \t \\ or \xHH. Used by recordings and by the keys of a script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewire::vtrun {

std::string escapeBytes(std::string_view bytes);

// The bytes an escaped text stands for; nullopt (and `error` set) on a bad escape.
std::optional<std::string> unescapeBytes(std::string_view text, std::string* error = nullptr);

}  // namespace tidewire::vtrun
