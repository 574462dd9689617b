// The COM-PORT option (RFC 2217) of one telnet door connection: each command the client sends is
// answered as the RFC says, with the values the line holds afterwards, so a client whose change
// was not made learns what it has. Plain C++: the line is reached through ComPortLine.
#pragma once

#include "platform/serial/ttydevice.h"
#include "server/telnet/telnetcodec.h"

#include <string>

namespace telnet {

// The commands, as the client sends them; the server answers with the command + 100.
enum ComPortCommand : Byte {
    cpSignature = 0, cpSetBaudRate = 1, cpSetDataSize = 2, cpSetParity = 3, cpSetStopSize = 4,
    cpSetControl = 5, cpNotifyLineState = 6, cpNotifyModemState = 7, cpFlowControlSuspend = 8,
    cpFlowControlResume = 9, cpSetLineStateMask = 10, cpSetModemStateMask = 11, cpPurgeData = 12,
};
constexpr Byte kServerAnswer = 100;

// The modem state bits of NOTIFY-MODEMSTATE (the low four are the changes since the last one).
enum : Byte { msCtsChange = 1, msDsrChange = 2, msRingTrailing = 4, msCdChange = 8,
              msCts = 16, msDsr = 32, msRing = 64, msCd = 128 };
// The line state bits this server reports.
enum : Byte { lsBreakDetect = 16, lsHoldingEmpty = 32, lsShiftEmpty = 64 };

// What the door may see and do of the shared line.
class ComPortLine {
public:
    virtual ~ComPortLine() = default;
    // The settings the line holds now.
    virtual tidewire::LineSettings lineInUse() const = 0;
    // A client's change of the line's settings (or of DTR/RTS): made only where remote line
    // control is allowed; otherwise nothing changes.
    virtual void changeLine(const tidewire::LineSettings& wanted) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    virtual bool dtr() const = 0;
    virtual bool rts() const = 0;
    // A break on or off, for a client that may type.
    virtual void setBreak(bool on) = 0;
    virtual bool breakOn() const = 0;
    // msCts, msDsr, msRing and msCd as the device shows them (none for a device without lines).
    virtual Byte modemLines() const = 0;
    virtual Byte lineState() const = 0;
    // PURGE-DATA 1 (what the server holds for this client), 2 (from this client), 3 (both).
    virtual void purge(Byte which) = 0;
    // FLOWCONTROL-SUSPEND / -RESUME: the client asks the server to stop or go on sending.
    virtual void suspendOutput(bool suspended) = 0;
    virtual std::string signature() const = 0;
};

class ComPortOption {
public:
    explicit ComPortOption(ComPortLine& line) : m_line(line) {}

    // One subnegotiation (its command byte, then its value); answers appended to `replies`.
    void handle(const std::string& command, std::string& replies);
    // NOTIFY-MODEMSTATE when the modem lines have changed under the mask since the last one
    // (or always, with `force`); appended to `out`.
    void notifyModemState(std::string& out, bool force = false);

private:
    void setControl(Byte value, std::string& replies);
    static std::string be32(std::uint32_t value);

    ComPortLine& m_line;
    Byte m_lineStateMask = 0;    // the RFC's defaults
    Byte m_modemStateMask = 255;
    int m_lastModem = -1;        // the lines last reported; -1 before the first report
};

}  // namespace telnet
