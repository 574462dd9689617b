// The telnet client's two streams and its view of the shared line.
#include "server/telnet/telnetclientsocket.h"

#include "platform/serial/settingsrecord.h"
#include "server/serial/serialcommconfig.h"
#include "server/serverenginewnd.h"
#include "server/servermessages.h"

#include <cstring>
#include <sys/ioctl.h>

using telnet::Byte;

CTelnetClientSocket::CTelnetClientSocket(CServerEngineWnd* owner, bool remoteLineControl)
    : CClientSocket(owner), m_engine(owner), m_remoteLineControl(remoteLineControl)
{
}

CTelnetClientSocket::~CTelnetClientSocket()
{
    if (m_heldBreak && port() && port()->IsBreakOn())
        port()->SetBreak(false);
}

void CTelnetClientSocket::Open()
{
    m_pending += m_codec.opening();
    sendPending();
}

void CTelnetClientSocket::NotifyModemChanges()
{
    if (!m_codec.comPortAgreed() || m_broken)
        return;
    const std::size_t before = m_pending.size();
    m_comPort.notifyModemState(m_pending);
    if (m_pending.size() != before)
        sendPending();
}

bool CTelnetClientSocket::sendPending()
{
    while (!m_pending.empty()) {
        const int sent = CAsyncSocket::Send(m_pending.data(), static_cast<int>(m_pending.size()));
        if (sent <= 0)
            return false;  // OnSend comes once the connection takes more
        m_pending.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
}

void CTelnetClientSocket::OnSend(int nErrorCode)
{
    sendPending();
    CClientSocket::OnSend(nErrorCode);
}

int CTelnetClientSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    if (m_suspended || !sendPending())
        return 0;
    const auto* bytes = static_cast<const Byte*>(lpBuf);
    const auto length = static_cast<std::size_t>(nBufLen);
    if (!std::memchr(bytes, telnet::IAC, length)) {  // the usual case: the bytes go as they are
        const int sent = CAsyncSocket::Send(lpBuf, nBufLen, nFlags);
        if (sent > 0)
            m_bytesSent += static_cast<std::uint64_t>(sent);
        return sent;
    }
    m_wire.clear();
    telnet::TelnetCodec::escape(bytes, length, m_wire);
    const int sent = CAsyncSocket::Send(m_wire.data(), static_cast<int>(m_wire.size()), nFlags);
    if (sent <= 0)
        return sent;
    if (static_cast<std::size_t>(sent) == m_wire.size()) {  // the usual case: all of it went
        m_bytesSent += length;
        return nBufLen;
    }
    // The device bytes whose telnet form went out; a 0xFF cut between its two halves counts as
    // sent, and its second half goes before anything else.
    // Walked run by run, not byte by byte: a client whose socket is full takes part of nearly
    // every chunk, and with many clients a loop per byte would cost more than the sends.
    const auto wireSent = static_cast<std::size_t>(sent);
    std::size_t taken = 0;
    for (std::size_t wire = 0; wire < wireSent;) {
        const auto* ff = static_cast<const Byte*>(std::memchr(bytes + taken, telnet::IAC, length - taken));
        const std::size_t plain = ff ? static_cast<std::size_t>(ff - (bytes + taken)) : length - taken;
        if (wire + plain >= wireSent) {
            taken += wireSent - wire;
            break;
        }
        taken += plain + 1;  // the plain run, then the 0xFF
        wire += plain + 2;
        if (wire > wireSent)
            m_pending.assign(1, static_cast<char>(telnet::IAC));
    }
    if (!m_pending.empty())
        sendPending();
    m_bytesSent += taken;
    return static_cast<int>(taken);
}

int CTelnetClientSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    const int received = CAsyncSocket::Receive(lpBuf, nBufLen, nFlags);
    if (received <= 0)
        return received;
    if (m_broken)
        return SOCKET_ERROR;  // on its way out: nothing more of it reaches the device
    m_input.clear();
    if (!m_codec.decode(static_cast<const Byte*>(lpBuf), static_cast<std::size_t>(received), m_input)) {
        dropBroken();
        return SOCKET_ERROR;
    }
    if (m_input.comPortAgreed)
        m_comPort.notifyModemState(m_input.replies, true);
    for (const std::string& command : m_input.comPort)
        m_comPort.handle(command, m_input.replies);
    if (m_input.breaks > 0 && mayType() && port())
        port()->SendBreak();
    if (!m_input.replies.empty()) {
        m_pending += m_input.replies;
        sendPending();
    }
    // Decoding only ever shortens the bytes, so they fit where they came.
    std::memcpy(lpBuf, m_input.data.data(), m_input.data.size());
    return static_cast<int>(m_input.data.size());
}

// A client that breaks the telnet stream (an endless or unterminated subnegotiation) is closed on
// the next turn of the event loop, outside the notification that found it.
void CTelnetClientSocket::dropBroken()
{
    m_broken = true;
    QMetaObject::invokeMethod(&m_calls, [this] {
        m_closeReason = CloseReason::BrokeTelnet;
        SendMessage(m_engine, serverMessages().clientClose, 0, reinterpret_cast<LPARAM>(this));
    }, Qt::QueuedConnection);
}

// A break is typing: only a client that may type sends one (its bytes go through the engine's
// own typing path).
bool CTelnetClientSocket::mayType() const
{
    return m_typing.mayType();
}

CSerialPortFile* CTelnetClientSocket::port() const
{
    CSerialPortFile* file = m_engine->GetPortFile();
    return file && file->IsOpen() ? file : nullptr;
}

tidewire::LineSettings CTelnetClientSocket::lineInUse() const
{
    tidewire::LineSettings settings = m_engine->GetPortConfig()->lineSettings();
    if (port())
        port()->LineInUse(settings);
    return settings;
}

// Made as the operator's Port Configuration would make it, where server.ini allows it. A rate
// that BKCCfg.dat can't keep (it holds 16 bits of it) is not taken.
void CTelnetClientSocket::changeLine(const tidewire::LineSettings& wanted)
{
    if (!m_remoteLineControl || !port())
        return;
    COXSerialCommConfig config = *m_engine->GetPortConfig();
    if (tidewire::recordHoldsBaudRate(wanted.baudRate))
        config.m_nBaudRate = wanted.baudRate;
    config.m_nDataBits = wanted.dataBits;
    config.m_nParity = wanted.parity;
    config.m_nStopBits = wanted.stopBits;
    config.m_nFlowControl = wanted.flowControl;
    if (!(config == *m_engine->GetPortConfig()))
        m_engine->ApplyLineSettings(config);
}

void CTelnetClientSocket::setDtr(bool on)
{
    if (m_remoteLineControl && port())
        port()->SetDtr(on);
}

void CTelnetClientSocket::setRts(bool on)
{
    if (m_remoteLineControl && port())
        port()->SetRts(on);
}

bool CTelnetClientSocket::dtr() const
{
    return port() && port()->IsDtrOn();
}

bool CTelnetClientSocket::rts() const
{
    return port() && port()->IsRtsOn();
}

void CTelnetClientSocket::setBreak(bool on)
{
    if (mayType() && port() && port()->SetBreak(on))
        m_heldBreak = on;
}

bool CTelnetClientSocket::breakOn() const
{
    return port() && port()->IsBreakOn();
}

Byte CTelnetClientSocket::modemLines() const
{
    int lines = 0;
    if (!port() || !port()->ModemLines(lines))
        return 0;  // a device without modem lines
    return static_cast<Byte>(((lines & TIOCM_CTS) ? telnet::msCts : 0) | ((lines & TIOCM_DSR) ? telnet::msDsr : 0)
                             | ((lines & TIOCM_RNG) ? telnet::msRing : 0) | ((lines & TIOCM_CAR) ? telnet::msCd : 0));
}

Byte CTelnetClientSocket::lineState() const
{
    return port() && port()->WritesQueued() == 0 ? telnet::lsHoldingEmpty | telnet::lsShiftEmpty : 0;
}

// What the server holds for this client is its own send queue; what came from it has gone to the
// port already, where it is mixed with every other client's, so that stays.
void CTelnetClientSocket::purge(Byte which)
{
    CRingBuffer* queue = GetSendBuffer();
    const BYTE* block = nullptr;
    DWORD length = 0;
    if (which & 1)
        while (queue && queue->GetReadBlock(block, length))
            queue->Consume(block, length);
}

void CTelnetClientSocket::suspendOutput(bool suspended)
{
    m_suspended = suspended;  // meanwhile the engine queues, and drops the client when it is full
}

std::string CTelnetClientSocket::signature() const
{
    return "Tidewire " + m_engine->GetPortConfig()->PortName().toStdString();
}
