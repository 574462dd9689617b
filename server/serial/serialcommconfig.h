// The port configuration: which COM port, its line settings, queue sizes and time-outs, with the
// 18-byte record of the port settings file, its loading and saving (reporting every failure in a
// message box) and the settings dialog.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/serial/ttydevice.h"

#include <QString>
#include <string>

class CSerialPortFile;
class QWidget;
namespace tidewire {
class RecordArchive;
}

class COXSerialCommConfig {
public:
    COXSerialCommConfig() = default;

    // "COM%d" with the port index + 1.
    QString PortName() const;
    // The device behind the port: the prefix's ports/COMn link, or /dev/ttyS<n-1> without one.
    std::string DevicePath() const;

    // True when the port can be opened exclusively at this moment (opened and closed at once).
    // `heldPort`, when given and open on this very port, counts as available: it is ours.
    bool IsPortAvailable(const CSerialPortFile* heldPort = nullptr) const;

    // Runs the "Serial Comm Setup" dialog modally on a copy; on OK (IDOK) takes the copy over,
    // on Cancel (IDCANCEL) changes nothing. An empty caption keeps the dialog's title. The trial
    // open of the chosen port exempts `heldPort`. Centred on `owner`, or on the active window.
    int ConfigureDialog(const QString& caption = QString(), const CSerialPortFile* heldPort = nullptr,
                        QWidget* owner = nullptr);

    // True when the settings came from the file, or the file was missing (the defaults are then
    // written to it); false when it exists and can't be read (the defaults are then restored and
    // written). Every failure is shown. An empty path stands for "unknown.cfg".
    bool Load(const QString& path);
    // True when the file was written; a failure is shown.
    bool Save(const QString& path);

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

private:
    void loadRecord(const QString& path);
    bool loadReporting(const QString& path);
    bool saveReporting(const QString& path);
    QString portMessage(UINT id) const;
};
