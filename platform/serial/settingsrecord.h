// The port settings file's record: 18 little-endian bytes, every value a byte or a 16-bit word.
// The server's port configuration and tidewire-ports read and write the file through it, so both
// agree on every byte.
#pragma once

#include "platform/base/wintypes.h"

#include <array>
#include <cstddef>

namespace tidewire {

struct SettingsRecord {
    BYTE portIndex = 0;         // 0 = COM1 ... 8 = COM9
    DWORD baudRate = 9600;      // stored in 16 bits; see widenBaudRate
    BYTE dataBits = 8;
    BYTE parity = 0;            // 0 none, 1 odd, 2 even, 3 mark, 4 space
    BYTE stopBits = 0;          // 0 one, 1 one and a half, 2 two
    DWORD flowControl = 0;      // 0 none, 1 hardware, 2 XON/XOFF
    DWORD receiveQueueSize = 4096;
    DWORD transmitQueueSize = 4096;
    DWORD reservedTime = 2000;  // kept in the file; unused
    DWORD writeTimeout = 5000;  // ms
    DWORD readTimeout = 5000;   // ms
    bool operator==(const SettingsRecord&) const = default;
};

constexpr std::size_t kSettingsRecordSize = 18;
using SettingsRecordBytes = std::array<BYTE, kSettingsRecordSize>;

// The record's bytes; each DWORD field keeps its low 16 bits.
SettingsRecordBytes encodeSettingsRecord(const SettingsRecord& record);
SettingsRecord decodeSettingsRecord(const SettingsRecordBytes& bytes);

// The rate a 16-bit stored baud field stands for: the rates above 65535 that the settings dialog
// offers come back from their low 16 bits, every other value is the rate itself.
DWORD widenBaudRate(WORD stored);
// Whether the record gives `rate` back as it was written (not 0, and 65535 or less unless one of
// the wide rates widenBaudRate knows, and not the low 16 bits of one of those).
bool recordHoldsBaudRate(DWORD rate);

}  // namespace tidewire
