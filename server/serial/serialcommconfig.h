// The port configuration, a value: which COM port, its line settings, queue sizes and time-outs,
// with the 18-byte record of the port settings file and its loading and saving. It shows nothing
// and touches no device: a load or save says how it went, and the caller tells the user
// (settingsfilereport.h); the port file opens and probes ports.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/serial/ttydevice.h"

#include <QString>
#include <optional>

namespace tidewire {
class RecordArchive;
}

// How one read or write of the settings file went.
struct SettingsFileResult {
    enum Outcome { done, missing, failed };
    Outcome outcome = done;
    QString failure;  // when failed: the file or archive failure's text, or "Out of Memory!"
};

// How a load went: the read, and after a failed read the record written back.
struct SettingsLoadResult {
    SettingsFileResult read;
    std::optional<SettingsFileResult> writeBack;
    // True when the settings came from the file or the file was missing.
    bool loaded() const { return read.outcome != SettingsFileResult::failed; }
};

class COXSerialCommConfig {
public:
    COXSerialCommConfig() = default;

    // "COM%d" with the port index + 1.
    QString PortName() const;
    // The line in the usual short form: rate, data bits, parity letter, stop bits ("9600 8N1").
    QString LineText() const;

    // Reads the file. When it is missing the defaults stay; when it can't be read the defaults
    // are restored; either way the record is written back, so that the file holds a whole one
    // afterwards. An empty path stands for "unknown.cfg".
    SettingsLoadResult Load(const QString& path);
    // Writes the record, creating the file or replacing what it held.
    SettingsFileResult Save(const QString& path) const;

    // Reads or writes the 18-byte record, as the archive's direction says.
    void Serialize(tidewire::RecordArchive& archive);

    tidewire::LineSettings lineSettings() const;
    bool operator==(const COXSerialCommConfig&) const = default;

    BYTE m_nPortIndex = 0;                // 0 = COM1 ... 8 = COM9 (more only from the file)
    DWORD m_nBaudRate = 9600;
    BYTE m_nDataBits = 8;
    BYTE m_nParity = 0;                   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    BYTE m_nStopBits = 0;                 // 0 one, 1 one and a half, 2 two
    DWORD m_nFlowControl = 0;             // 0 none, 1 hardware, 2 XON/XOFF
    DWORD m_nReceiveQueueSize = 4096;
    DWORD m_nTransmitQueueSize = 4096;
    DWORD m_nReservedTime = 2000;         // kept in the file; unused
    DWORD m_nWriteTimeout = 5000;         // ms
    DWORD m_nReadTimeout = 5000;          // ms
};
