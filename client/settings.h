// The client's settings: "IP Address", "KeyGuard" and "Config Name" under the key
// "BKVT100Client", read and written only through the BKRegEdit component, which is created anew
// for every single read or write and released at once.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <optional>
#include <stdexcept>
#include <string>

// The key and value names, automation strings made when the program loads. "Reconnect
// Automatically" (a number, 0 or missing: off) is the File menu's check item.
struct ClientSettingNames {
    tidewire::com::BStr key {"BKVT100Client"};
    tidewire::com::BStr ipAddress {"IP Address"};
    tidewire::com::BStr keyGuard {"KeyGuard"};
    tidewire::com::BStr configName {"Config Name"};
    tidewire::com::BStr reconnect {"Reconnect Automatically"};
};
const ClientSettingNames& clientSettingNames();

// A failed settings write: the failing result code, and its text as what().
class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT code);
    HRESULT Error() const { return m_code; }

private:
    HRESULT m_code;
};

// A stored value as the component reports it: its registry type and its text (a number as
// decimal digits; empty for a type that has no text).
struct SettingValue {
    LONG type = 0;
    std::string text;
};

// The value, or nothing when the component cannot be created or the value cannot be read.
// Shows nothing.
std::optional<SettingValue> ReadSettingValue(BSTR valueName);
// True with the value's text; false as ReadSettingValue gives nothing.
bool ReadSetting(BSTR valueName, std::string& text);

// Store a string or 32-bit number value; a failure of the creation or of the call throws ComError.
void WriteStringSetting(BSTR valueName, const std::string& value);
void WriteDwordSetting(BSTR valueName, LONG value);

// The box text of a failed write shown with its cause: "Error: Writing to registry, <text>".
std::string registryWriteErrorText(const ComError& error);
