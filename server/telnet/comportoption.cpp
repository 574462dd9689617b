// The COM-PORT commands and their answers.
#include "server/telnet/comportoption.h"

namespace telnet {
namespace {

// The line's codes (0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half,
// 2 two; flow 0 none, 1 hardware, 2 XON/XOFF) and the RFC's.
Byte parityCode(BYTE parity) { return static_cast<Byte>(parity + 1); }
Byte stopCode(BYTE stopBits) { return stopBits == 0 ? 1 : stopBits == 1 ? 3 : 2; }
BYTE stopBitsOf(Byte code) { return code == 1 ? 0 : code == 3 ? 1 : 2; }
Byte outboundFlowCode(DWORD flow) { return flow == 1 ? 3 : flow == 2 ? 2 : 1; }
Byte inboundFlowCode(DWORD flow) { return flow == 1 ? 16 : flow == 2 ? 15 : 14; }

std::string answer(Byte command, const std::string& value)
{
    return TelnetCodec::comPortMessage(static_cast<Byte>(command + kServerAnswer), value);
}

std::string oneByte(Byte value)
{
    return std::string(1, static_cast<char>(value));
}

}  // namespace

std::string ComPortOption::be32(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

void ComPortOption::handle(const std::string& command, std::string& replies)
{
    if (command.empty())
        return;
    const Byte code = static_cast<Byte>(command[0]);
    const std::string value = command.substr(1);
    const Byte first = value.empty() ? 0 : static_cast<Byte>(value[0]);
    tidewire::LineSettings wanted = m_line.lineInUse();
    // A value of 0 asks for the current setting; a value out of range changes nothing.
    switch (code) {
    case cpSignature:
        if (value.empty())
            replies += answer(code, m_line.signature());
        return;  // the client's own signature needs no answer
    case cpSetBaudRate: {
        if (value.size() != 4)
            return;
        const std::uint32_t rate = (std::uint32_t(first) << 24) | (std::uint32_t(Byte(value[1])) << 16)
            | (std::uint32_t(Byte(value[2])) << 8) | Byte(value[3]);
        if (rate != 0) {
            wanted.baudRate = rate;
            m_line.changeLine(wanted);
        }
        replies += answer(code, be32(m_line.lineInUse().baudRate));
        return;
    }
    case cpSetDataSize:
        if (first >= 5 && first <= 8) {
            wanted.dataBits = first;
            m_line.changeLine(wanted);
        }
        replies += answer(code, oneByte(m_line.lineInUse().dataBits));
        return;
    case cpSetParity:
        if (first >= 1 && first <= 5) {
            wanted.parity = static_cast<BYTE>(first - 1);
            m_line.changeLine(wanted);
        }
        replies += answer(code, oneByte(parityCode(m_line.lineInUse().parity)));
        return;
    case cpSetStopSize:
        if (first >= 1 && first <= 3) {
            wanted.stopBits = stopBitsOf(first);
            m_line.changeLine(wanted);
        }
        replies += answer(code, oneByte(stopCode(m_line.lineInUse().stopBits)));
        return;
    case cpSetControl:
        setControl(first, replies);
        return;
    case cpNotifyLineState:
        replies += answer(code, oneByte(m_line.lineState() & m_lineStateMask));
        return;
    case cpNotifyModemState:
        notifyModemState(replies, true);
        return;
    case cpFlowControlSuspend:
    case cpFlowControlResume:
        m_line.suspendOutput(code == cpFlowControlSuspend);
        return;  // no answer: the client only tells
    case cpSetLineStateMask:
        m_lineStateMask = first;
        replies += answer(code, oneByte(first));
        return;
    case cpSetModemStateMask:
        m_modemStateMask = first;
        replies += answer(code, oneByte(first));
        return;
    case cpPurgeData:
        if (first >= 1 && first <= 3) {
            m_line.purge(first);
            replies += answer(code, oneByte(first));
        }
        return;
    default:
        return;  // a command this server doesn't know goes unanswered
    }
}

void ComPortOption::setControl(Byte value, std::string& replies)
{
    tidewire::LineSettings wanted = m_line.lineInUse();
    Byte state = 0;
    switch (value) {
    case 1: case 2: case 3:  // no, XON/XOFF or hardware flow control (outbound, or both)
    case 14: case 15: case 16:  // the same inbound; the line has one setting for both ways
        wanted.flowControl = (value == 3 || value == 16) ? 1 : (value == 2 || value == 15) ? 2 : 0;
        m_line.changeLine(wanted);
        [[fallthrough]];
    case 0: case 13: case 17: case 18: case 19: {  // requests; DCD, DTR and DSR flow the line lacks
        const DWORD flow = m_line.lineInUse().flowControl;
        state = (value >= 13 && value <= 16) || value == 18 ? inboundFlowCode(flow) : outboundFlowCode(flow);
        break;
    }
    case 5: case 6:
        m_line.setBreak(value == 5);
        [[fallthrough]];
    case 4:
        state = m_line.breakOn() ? 5 : 6;
        break;
    case 8: case 9:
        m_line.setDtr(value == 8);
        [[fallthrough]];
    case 7:
        state = m_line.dtr() ? 8 : 9;
        break;
    case 11: case 12:
        m_line.setRts(value == 11);
        [[fallthrough]];
    case 10:
        state = m_line.rts() ? 11 : 12;
        break;
    default:
        return;
    }
    replies += answer(cpSetControl, oneByte(state));
}

void ComPortOption::notifyModemState(std::string& out, bool force)
{
    const Byte lines = m_line.modemLines();
    const bool first = m_lastModem < 0;
    const Byte changed = first ? 0 : static_cast<Byte>(lines ^ m_lastModem);
    if (!force && !first && (changed & m_modemStateMask) == 0)
        return;
    const bool ringEnded = !first && (m_lastModem & msRing) && !(lines & msRing);
    const Byte deltas = static_cast<Byte>(((changed & msCts) ? msCtsChange : 0) | ((changed & msDsr) ? msDsrChange : 0)
                                          | ((changed & msCd) ? msCdChange : 0) | (ringEnded ? msRingTrailing : 0));
    m_lastModem = lines;
    out += answer(cpNotifyModemState, oneByte(static_cast<Byte>((lines | deltas) & m_modemStateMask)));
}

}  // namespace telnet
