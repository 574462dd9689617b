// The four commands of tidewire-reg: query, add, delete and export, like the platform's reg.
#pragma once

#include "tools/tidewire-reg/keyname.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace tidewire::reg {

struct Options {
    std::optional<std::string> valueName;  // /v NAME; "" for /ve (the unnamed value)
    bool allValues = false;                // /va
    std::optional<std::string> type;       // /t TYPE
    std::optional<std::string> data;       // /d DATA
    std::string separator = "\\0";         // /s SEP, between REG_MULTI_SZ strings
    bool force = false;                    // /f, /y: no question before overwriting or deleting
};

// Each returns normally on success and throws ToolError on failure.
void runQuery(const KeyName& key, const Options& options, std::ostream& out);
void runAdd(const KeyName& key, const Options& options);
void runDelete(const KeyName& key, const Options& options);
void runExport(const KeyName& key, const std::string& file, const Options& options);

}  // namespace tidewire::reg
