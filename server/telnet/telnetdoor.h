// TelnetDoor: the telnet / RFC 2217 listener beside port 5023, open while the engine is started
// when server.ini's [Telnet] Port names one. Every connection it accepts becomes one of the
// engine's clients (fan-out, queues and drop rules as for any other), speaking telnet.
#pragma once

#include "platform/net/asyncsocket.h"
#include "server/telnet/telnetsettings.h"

#include <QString>
#include <QTimer>
#include <memory>

class CServerEngineWnd;

class TelnetDoor : public CAsyncSocket {
public:
    // The door of server.ini, listening; null when it is shut, or when it could not listen (then
    // `failure` says where and why).
    static std::unique_ptr<TelnetDoor> Open(CServerEngineWnd* engine, QString& failure);

    static constexpr int kModemWatchMs = 1000;  // how often the modem lines are looked at

    TelnetDoor(CServerEngineWnd* engine, const TelnetSettings& settings);
    UINT Port() const { return m_settings.port; }
    void OnAccept(int nErrorCode) override;

private:
    // Tells each COM-PORT client of the modem lines that changed under its mask.
    void watchModemLines();

    CServerEngineWnd* m_engine;  // not owned
    TelnetSettings m_settings;
    QTimer m_modemWatch;
};
