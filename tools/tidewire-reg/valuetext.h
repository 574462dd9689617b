// Values as text: type names, the data column of `query`, the data of `add /d`, and the value
// lines of an exported .reg file.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

namespace tidewire::reg {

struct Value {
    std::string name;  // "" is the unnamed value
    DWORD type = 0;
    std::string data;  // exact bytes
};

// "REG_SZ" ... ; an unknown type as "0x" and its hex number.
std::string typeName(DWORD type);
// The type named (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD, REG_QWORD,
// REG_NONE, case ignored); throws ToolError for others.
DWORD parseTypeName(const std::string& name);

// The data as `query` shows it: strings up to their first NUL, REG_MULTI_SZ strings joined by
// the two characters \0, numbers in decimal, everything else as hex bytes.
std::string queryText(const Value& value);

// The bytes `add` stores for /d text of the type: strings with their terminating NUL (REG_MULTI_SZ
// split at `separator`), numbers from decimal or 0x hex text, binary from hex digits.
// Throws ToolError for data the type cannot take.
std::string parseData(DWORD type, const std::string& text, const std::string& separator);

// One value line of a REGEDIT4 file: "name"="text", @=dword:0000012c, "b"=hex:01,02 ... A
// control character in the name (a newline...) is written \xHH, so every record stays one line.
std::string exportLine(const Value& value);

// A key path as a REGEDIT4 file's [section] shows it: a control character in a name is written
// %HH, and so is a % (%25), since a backslash there can only separate names.
std::string exportKeyPath(const std::string& path);

}  // namespace tidewire::reg
