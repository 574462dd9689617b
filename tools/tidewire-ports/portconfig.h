// The server's port settings file (BKCCfg.dat) as tidewire-ports shows and writes it: the line
// given as "115200 8N1 rtscts", checked against what the server's port takes, and the record read
// and written under the same exclusive lock the server holds while it reads or writes.
#pragma once

#include "platform/serial/settingsrecord.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace ports {

// A settings file too short to hold a record: the server would start from its defaults.
struct ShortSettingsFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The settings file of the server beside this tool (its build folder), or of the installed one
// (in the prefix): the file the server reads at its start.
std::string serverSettingsFile();

// Sets rate, data bits, parity, stop bits and flow of `record` from the command line's words:
// RATE ("115200"), FORMAT (data bits 5 to 8, parity N O E M S, stop bits 1, 1.5 or 2: "8N1",
// "7E2") and FLOW ("none", "rtscts", "xonxoff"; none when empty). Throws std::runtime_error
// saying what is wrong and what would be taken; `record` is unchanged then.
void applyLine(tidewire::SettingsRecord& record, const std::string& rate, const std::string& format,
               const std::string& flow);

// The record in words, one field a line.
std::string describe(const tidewire::SettingsRecord& record);
// "115200 8N1, no flow control".
std::string lineText(const tidewire::SettingsRecord& record);

// The record in `path`; nothing when there is no file. Throws when the file can't be read or is
// held by another program, ShortSettingsFile when it holds no whole record.
std::optional<tidewire::SettingsRecord> readSettings(const std::string& path);
// Replaces the file's contents with the record (creating it). Throws when it can't.
void writeSettings(const std::string& path, const tidewire::SettingsRecord& record);

}  // namespace ports
