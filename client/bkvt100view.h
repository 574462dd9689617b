// CBKVT100View: the client's one view. It hosts the terminal control (child 61446, filling the
// view: the client's screen and keyboard) and the hidden socket control (child 61447: the TCP
// connection to the server, on port 5023 unless the address names another). It writes what the server sends into the terminal with
// every 0x00 removed, sends what the terminal produces through the KeyGuard filter (with KeyGuard
// on only 0x17 passes), shows a box for each socket error, keeps "KeyGuard" and "Config Name", and
// with "Reconnect Automatically" chosen tries a connection the server ended again every 2 s.
#pragma once

#include "client/serveraddress.h"
#include "components/host/eventsink.h"
#include "components/host/skt.h"
#include "components/host/vt.h"
#include "platform/framework/docview.h"

#include <QString>
#include <QTimer>
#include <memory>
#include <string>

class ViewReport;

class CBKVT100View : public CView {
public:
    // `report` is where the connection state and the notices go (not owned; null: nowhere).
    explicit CBKVT100View(ViewReport* report);
    ~CBKVT100View() override;

    void OnInitialUpdate() override;

    // Commands 32771 and 32772. ConnectTo connects to `address` (HOST or HOST:PORT) without
    // reading or storing the setting (the command line's); OnFileConnect takes the stored "IP
    // Address". An address that names no server is refused with a box saying why.
    void OnFileConnect();
    void ConnectTo(const std::string& address);
    void OnFileDisconnect();

    // The events of the two controls.
    void OnSocketClose();
    void OnSocketConnect();
    void OnSocketError(SHORT code);
    void OnSocketReceive();
    void OnTerminalData(const std::string& text);

    bool ReadSetting(BSTR valueName, std::string& text) const;

    bool IsConnected() const { return m_connected != 0; }
    // "Reconnect Automatically": a connection the server ends is tried again every 2 s with the
    // same address until one is made, the user connects, or the choice is turned off.
    static constexpr int kReconnectIntervalMs = 2000;
    bool GetReconnect() const { return m_reconnect; }
    int GetReconnectTries() const { return m_reconnectTries; }
    int GetKeyGuard() const { return m_keyGuard; }
    tidewire::host::CVt* GetTerminal() const { return m_pVt.get(); }
    tidewire::host::CSkt* GetSocket() const { return m_pSkt.get(); }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindCommands();
    void bindEvents();
    // Commands of the view besides connect and disconnect (viewcommands.cpp).
    void OnServerInfo();
    void OnColors();
    void OnEncoding(bool utf8);
    // "Save Screen As..." and "Save History As...": the terminal's text as it is when chosen.
    void OnSaveText(bool history);
    void OnKeyGuard(int on);
    // Automatic reconnection (viewreconnect.cpp).
    void OnReconnect();
    void readReconnect();
    void startReconnecting();
    void reconnectTry();
    void stopReconnecting();
    void OnHelpContents();
    // Tells the report the connection and KeyGuard state.
    void showState();
    // The detail of a failed connect's box: where it went and the system's reason; empty for
    // any other error code.
    QString connectFailureDetail(SHORT code);

    ViewReport* m_report;  // not owned
    std::unique_ptr<tidewire::host::CSkt> m_pSkt;
    std::unique_ptr<tidewire::host::CVt> m_pVt;
    int m_connected = 0;
    int m_keyGuard = 1;
    QString m_peer;  // the address text of the current connection, for the status bar
    ServerAddress m_server;  // the host and port it names
    bool m_reconnect = false;
    QTimer m_reconnectTimer;
    int m_reconnectTries = 0;
    bool m_quietErrors = false;   // an automatic try's failure goes to the status bar, not a box
    QString m_lastTryFailure;     // why the last automatic try failed
    tidewire::host::CEventSinkMap m_sinks;
};
