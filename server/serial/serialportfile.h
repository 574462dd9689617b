// The serial port file: one COM port opened with a configuration's line settings, read and written
// with interval/total time-outs, its error state read and cleared as serial error codes. Every
// operation on a closed port file does nothing and returns 0. Failures are thrown as
// COXSerialCommException carrying the port name.
//
// Writes never wait for the device: what it does not take at once waits in the port's write queue
// (bounded, each block with its write time-out) and goes out as the device takes it; what it
// does not take in time is dropped and reported to the write failure handler.
//
// Shared by the GUI thread and the reader thread, which calls BytesWaiting (and pollHandle) only;
// the error state is read and cleared under a lock, as the driver does it in one step.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/serial/ttydevice.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class COXSerialCommConfig;
class COXSerialCommException;
class PortWriteQueue;
class QTimer;

// The error flags of a port's error state (the platform's values).
enum : DWORD {
    CE_RXOVER = 0x0001,
    CE_OVERRUN = 0x0002,
    CE_RXPARITY = 0x0004,
    CE_FRAME = 0x0008,
    CE_BREAK = 0x0010,
    CE_TXFULL = 0x0100,
    CE_IOE = 0x0400,
    CE_MODE = 0x8000,
};

// The receive-character event of the event mask.
enum : DWORD { EV_RXCHAR = 0x0001 };

// The serial error code of an error state: the first flag that applies in the order parity,
// overrun, frame, break, I/O, mode, receive overflow, transmit full; 0 for none or any other.
int ClassifyCommErrors(DWORD flags);

class CSerialPortFile {
public:
    // What the port was opened with that Linux keeps no setting for: recorded, not applied.
    struct DriverSettings {
        DWORD receiveQueue = 0;
        DWORD transmitQueue = 0;
        DWORD xonLimit = 0;
        DWORD xoffLimit = 0;
        bool dsrOutputFlow = false;  // flow control 1; Linux has CTS flow only
        bool dtrHandshake = false;   // flow control 1; Linux has no DTR handshake
        bool dsrSensitivity = false;
    };

    CSerialPortFile();
    ~CSerialPortFile();
    CSerialPortFile(const CSerialPortFile&) = delete;
    CSerialPortFile& operator=(const CSerialPortFile&) = delete;

    // Called on the GUI thread with what a queued write met (time-out, full queue, failure).
    using WriteFailureHandler = std::function<void(const COXSerialCommException&)>;

    // The device behind the configuration's port: the prefix's ports/COMn link, or
    // /dev/ttyS<n-1> without one.
    static std::string DevicePath(const COXSerialCommConfig& config);

    // Opens the configuration's port with its line settings (closing this one first), opening
    // the device once. The exception object, if given, gets the port name and code 0; when the
    // open fails, code 1 and the device path with the system's reason as its detail.
    bool Open(const COXSerialCommConfig& config, COXSerialCommException* exception = nullptr);
    // As Open, through the device path the last successful Open took: a port opened through its
    // link is opened only through that link again, and a missing link is a missing device (never
    // /dev/ttyS<n-1> instead). For a port not opened before, as Open.
    bool Reopen(const COXSerialCommConfig& config, COXSerialCommException* exception = nullptr);
    // True when the configuration's port can be had now: it is the one this port file holds, or
    // it opens exclusively (and is closed again at once, its queued data left alone).
    bool IsPortAvailable(const COXSerialCommConfig& config) const;
    // The line settings (LineField bits) the device did not take at the last Open; for them
    // the line keeps its previous values.
    unsigned RefusedSettings() const { return m_refused; }
    // Gives the open line the configuration's line settings, as Open does; the fields it did not
    // take, as RefusedSettings.
    unsigned ApplyLineSettings(const COXSerialCommConfig& config);
    // Purges both directions and closes.
    void Close();
    bool IsOpen() const { return m_device.isOpen(); }
    // True while the open port's line is hung up (the device gone: an adapter unplugged, a pty's
    // far side closed): noticed by a read, a write or an error-state read, or reported by the
    // device now. It lasts until the port is closed; false while closed.
    bool IsHungUp();

    // Reads up to `count` bytes within the read time-outs; fewer when they expire.
    UINT Read(void* buffer, UINT count);
    // Reads up to `count` of the bytes that have arrived, without waiting: 0 when none has.
    // Throws as Read does.
    UINT ReadArrived(void* buffer, UINT count);
    // Hands `count` bytes to the device without waiting: what it does not take at once is queued.
    // Throws when the write fails at once (a hung-up line); later failures go to the handler.
    void Write(const void* buffer, UINT count);
    void SetWriteFailureHandler(WriteFailureHandler handler);
    // Bytes written and not yet taken by the device.
    std::size_t WritesQueued() const;
    // The received bytes waiting; reads and clears the error state, throwing its code if not 0.
    DWORD BytesWaiting();

    void PurgeReceive();
    void PurgeTransmit();
    void SetDtr(bool on);
    void SetRts(bool on);
    // As last set (a pseudo-terminal has no such lines, but the setting is kept all the same).
    bool IsDtrOn() const { return m_dtrOn; }
    bool IsRtsOn() const { return m_rtsOn; }
    // The line's settings as the driver holds them now; false while closed.
    bool LineInUse(tidewire::LineSettings& settings) const { return IsOpen() && m_device.readLineSettings(settings); }
    // The modem lines' TIOCM_ bits; false while closed or for a device without them.
    bool ModemLines(int& lines) const { return IsOpen() && m_device.readModemLines(lines); }
    // A break of kBreakMs (the line held at space), ended by a timer, so nothing waits for it.
    // Nothing while a break is on. False when the device refused it or the port is closed.
    static constexpr int kBreakMs = 250;
    bool SendBreak();
    // Starts or ends a break that lasts until it is ended (or the port closes); ending one also
    // ends a timed break early.
    bool SetBreak(bool on);
    bool IsBreakOn() const { return m_breakOn; }

    // The event mask is kept here (Linux signals arrivals through poll); false while closed.
    bool GetEventMask(DWORD& mask) const;
    bool SetEventMask(DWORD mask);

    QString GetFileName() const { return m_fileName; }
    // The descriptor that becomes readable when bytes arrive; -1 while closed.
    int pollHandle() const { return m_device.fd(); }
    // True when open on the device that `devicePath` names.
    bool Holds(const std::string& devicePath) const { return m_device.holds(devicePath); }
    const DriverSettings& driverSettings() const { return m_driver; }

private:
    bool openDevice(const COXSerialCommConfig& config, const std::string& device,
                    COXSerialCommException* exception);
    // Reads and clears the error state: counter deltas, and a hang-up noticed for the first time.
    int classifyErrorState();
    void noteHangUp();
    bool noticeHangUpLocked();
    [[noreturn]] void raise(const QString& failure);
    [[noreturn]] void raiseReadFailure(int error);
    int remaining(long long deadlineMs) const;
    void reportDroppedWrite(UINT written, UINT count, int error);

    tidewire::TtyDevice m_device;
    QString m_fileName;
    std::string m_devicePath;  // what the last successful open took
    DriverSettings m_driver;
    DWORD m_eventMask = 0;
    DWORD m_readTimeout = 0;
    DWORD m_writeTimeout = 0;
    unsigned m_refused = 0;
    std::unique_ptr<PortWriteQueue> m_writeQueue;  // while open
    WriteFailureHandler m_onWriteFailure;
    bool m_breakOn = false;
    bool m_dtrOn = false;
    bool m_rtsOn = false;
    std::unique_ptr<QTimer> m_breakEnd;  // ends a timed break

    std::mutex m_errorLock;  // guards the four below
    tidewire::LineCounters m_counters;
    bool m_hasCounters = false;  // the driver keeps line error counters
    DWORD m_pendingFlags = 0;
    bool m_hungUp = false;
};
