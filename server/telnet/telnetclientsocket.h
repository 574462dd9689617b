// CTelnetClientSocket: a client that came through the telnet door. To the engine it is a client
// like any other (its queues, fan-out and drop rules); on the wire it speaks telnet: device bytes
// go out with 0xFF doubled, the client's stream is stripped of telnet commands on its way in, and
// its COM-PORT commands reach the shared line as far as the server allows.
#pragma once

#include "server/clientsocket.h"
#include "server/telnet/comportoption.h"
#include "server/telnet/telnetcodec.h"

#include <QObject>
#include <string>

class CSerialPortFile;

class CTelnetClientSocket : public CClientSocket, private telnet::ComPortLine {
public:
    CTelnetClientSocket(CServerEngineWnd* owner, bool remoteLineControl);
    // A break the client left on ends with it.
    ~CTelnetClientSocket() override;

    // Sends the server's telnet offers; once, after the engine has taken the client.
    void Open();
    QString Kind() const override { return QStringLiteral("telnet"); }
    // Sends NOTIFY-MODEMSTATE when the modem lines changed under the client's mask (once the
    // client has taken up the COM-PORT option).
    void NotifyModemChanges();

    // Takes device bytes, counted as such; 0 while the client has asked to suspend output or
    // telnet bytes of an earlier send still wait (the engine queues the bytes then).
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
    // Gives the client's bytes for the device, its telnet commands handled on the way.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
    void OnSend(int nErrorCode) override;

private:
    // The shared line as the COM-PORT option sees it.
    tidewire::LineSettings lineInUse() const override;
    void changeLine(const tidewire::LineSettings& wanted) override;
    void setDtr(bool on) override;
    void setRts(bool on) override;
    bool dtr() const override;
    bool rts() const override;
    void setBreak(bool on) override;
    bool breakOn() const override;
    telnet::Byte modemLines() const override;
    telnet::Byte lineState() const override;
    void purge(telnet::Byte which) override;
    void suspendOutput(bool suspended) override;
    std::string signature() const override;

    CSerialPortFile* port() const;  // null while the engine has none open
    bool mayType() const;
    // Sends the telnet bytes that must precede any further device bytes; false while some wait.
    bool sendPending();
    void dropBroken();

    CServerEngineWnd* m_engine;  // not owned
    const bool m_remoteLineControl;
    telnet::TelnetCodec m_codec;
    telnet::TelnetInput m_input;
    telnet::ComPortOption m_comPort {*this};
    std::string m_pending;  // telnet bytes for the client: answers, or the second half of a 0xFF
    std::string m_wire;
    bool m_suspended = false;
    bool m_broken = false;
    bool m_heldBreak = false;  // this client turned the break on
    QObject m_calls;  // the context of calls queued to this client: they end with it
};
