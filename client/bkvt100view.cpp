// The view's controls and connection: creation, connect, the receive drain, the KeyGuard filter,
// socket errors, close, disconnect, and the settings it reads and writes.
#include "client/bkvt100view.h"

#include "client/bytearrayvariant.h"
#include "client/clientstrings.h"
#include "client/keyguardsetting.h"
#include "client/receivedrain.h"
#include "client/serverinfodlg.h"
#include "client/settings.h"
#include "client/socketerrors.h"
#include "client/viewreport.h"
#include "components/host/sktcontract.h"
#include "components/host/vtcontract.h"
#include "platform/framework/guard.h"
#include "platform/framework/messagebox.h"

#include <QDialog>
#include <algorithm>
#include <new>

using namespace tidewire::host;

namespace {

constexpr const char* kTerminalConfig = "BKVT100ConfigClient";
constexpr SHORT kTerminalFont = 7;  // the DEC medium font
constexpr char kConnectByte = '\x17';

}  // namespace

CBKVT100View::CBKVT100View(ViewReport* report) : m_report(report)
{
    bindCommands();
    bindEvents();
    m_reconnectTimer.setInterval(kReconnectIntervalMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this,
            [this] { tidewire::runReportingExceptions([this] { reconnectTry(); }); });
}

// The members go terminal first, then socket, before the base deletes any other child.
CBKVT100View::~CBKVT100View() = default;

void CBKVT100View::bindCommands()
{
    bindCommand(ID_FILE_CONNECT, [this] { OnFileConnect(); });
    bindUpdateCommand(ID_FILE_CONNECT, [this](CCmdUI& ui) { ui.Enable(m_connected == 0); });
    bindCommand(ID_FILE_DISCONNECT, [this] { OnFileDisconnect(); });
    bindUpdateCommand(ID_FILE_DISCONNECT, [this](CCmdUI& ui) { ui.Enable(m_connected != 0); });
    bindCommand(ID_FILE_RECONNECT, [this] { OnReconnect(); });
    bindUpdateCommand(ID_FILE_RECONNECT, [this](CCmdUI& ui) { ui.SetCheck(m_reconnect); });
    bindCommand(ID_FILE_SAVE_SCREEN, [this] { OnSaveText(false); });
    bindCommand(ID_FILE_SAVE_HISTORY, [this] { OnSaveText(true); });
    bindCommand(ID_TCPIP_SERVERINFO, [this] { OnServerInfo(); });
    bindCommand(ID_OPTIONS_COLORS, [this] { OnColors(); });
    bindUpdateCommand(ID_OPTIONS_COLORS, [this](CCmdUI& ui) { ui.Enable(m_connected != 0); });
    for (const bool utf8 : {false, true}) {
        const UINT id = utf8 ? ID_ENCODING_UTF8 : ID_ENCODING_DEC;
        bindCommand(id, [this, utf8] { OnEncoding(utf8); });
        bindUpdateCommand(id, [this, utf8](CCmdUI& ui) {
            ui.Enable(m_connected != 0);
            ui.SetCheck(m_connected != 0 && m_pVt && m_pVt->GetUtf8() == utf8);
        });
    }
    bindCommand(ID_KEYGUARD_ON, [this] { OnKeyGuard(1); });
    bindUpdateCommand(ID_KEYGUARD_ON, [this](CCmdUI& ui) { ui.SetCheck(m_keyGuard != 0); });
    bindCommand(ID_KEYGUARD_OFF, [this] { OnKeyGuard(0); });
    bindUpdateCommand(ID_KEYGUARD_OFF, [this](CCmdUI& ui) { ui.SetCheck(m_keyGuard == 0); });
    bindCommand(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
    bindPrintCommands();  // the view draws nothing: a blank page
}

void CBKVT100View::bindEvents()
{
    m_sinks.add(IDC_WINSOCK_CONTROL, kSktEventOnClose, [this](DISPPARAMS&) { OnSocketClose(); });
    m_sinks.add(IDC_WINSOCK_CONTROL, kSktEventOnConnect, [this](DISPPARAMS&) { OnSocketConnect(); });
    m_sinks.addShortRef(IDC_WINSOCK_CONTROL, kSktEventOnError, [this](SHORT code) { OnSocketError(code); });
    m_sinks.add(IDC_WINSOCK_CONTROL, kSktEventOnReceive, [this](DISPPARAMS&) { OnSocketReceive(); });
    m_sinks.addStringRef(IDC_VT220_CONTROL, kEventOnData, [this](const std::string& text) { OnTerminalData(text); });
}

int CBKVT100View::OnCreate()
{
    if (CView::OnCreate() == -1)
        return -1;
    m_pVt.reset(new (std::nothrow) CVt);
    if (!m_pVt || !m_pVt->Create("Brackenford VT100 Client", WS_CHILD | WS_VISIBLE, ControlRect {0, 0, 100, 100},
                                 this, IDC_VT220_CONTROL, &m_sinks))
        return -1;
    m_pVt->SetShowHelp(false);
    m_pSkt.reset(new (std::nothrow) CSkt);
    if (!m_pSkt || !m_pSkt->Create("Brackenford WinSock", WS_CHILD, ControlRect {}, this, IDC_WINSOCK_CONTROL,
                                   &m_sinks))
        return -1;
    return 0;
}

void CBKVT100View::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    if (m_pVt)
        m_pVt->setGeometry(0, 0, width(), height());
}

bool CBKVT100View::ReadSetting(BSTR valueName, std::string& text) const
{
    return ::ReadSetting(valueName, text);
}

void CBKVT100View::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    const KeyGuardSetting setting = keyGuardFromSetting(ReadSettingValue(clientSettingNames().keyGuard.get()));
    m_keyGuard = setting.keyGuard;
    readReconnect();
    showState();
    if (m_report && !setting.problem.isEmpty())
        m_report->ShowNotice(setting.problem);
}

void CBKVT100View::OnFileConnect()
{
    if (m_connected != 0 || !m_pSkt || !m_pVt)
        return;
    stopReconnecting();  // the user's own connect takes over
    std::string address;
    if (!ReadSetting(clientSettingNames().ipAddress.get(), address)) {
        CServerInfoDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted || !ReadSetting(clientSettingNames().ipAddress.get(), address))
            return;
    }
    ConnectTo(address);
}

void CBKVT100View::ConnectTo(const std::string& address)
{
    if (m_connected != 0 || !m_pSkt || !m_pVt)
        return;
    try {
        const ServerAddress server = parseServerAddress(address);
        if (!server.problem.isEmpty()) {
            tidewire::messageBox(server.problem, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_peer = QString::fromLatin1(address.c_str());
        m_server = server;
        // OnSocketConnect (or OnSocketError) runs inside Connect. An IPv6 address goes to the
        // control as text: NameToAddr's answer holds an IPv4 address only.
        const bool connected = server.ipv6
            ? m_pSkt->ConnectHost(kSocketProtocolTcp, server.host.c_str(), server.port)
            : m_pSkt->Connect(kSocketProtocolTcp, m_pSkt->NameToAddr(server.host.c_str()), server.port);
        if (!connected)
            return;
        if (!m_pVt->Initialize(kTerminalConfig))
            return;
        m_pVt->SetWriteData("Trying...");
        m_pVt->VtFont(kTerminalFont);
        m_connected = 1;
        showState();
    } catch (const std::bad_alloc&) {
        tidewire::messageBox(QStringLiteral("ERROR: Unable to connect!"));
    }
}

void CBKVT100View::OnSocketConnect()
{
    if (!m_pVt)
        return;
    m_pVt->SetWriteData("Connected.");
    m_connected = 1;
    showState();
    OnTerminalData(std::string(1, kConnectByte));
}

void CBKVT100View::OnSocketReceive()
{
    if (!m_pSkt || !m_pVt || m_connected == 0)
        return;
    drainReceiveRound(
        *m_pSkt, [this](const std::string& text) { m_pVt->SetWriteData(text.c_str()); },
        [this] { return m_connected != 0; });
}

void CBKVT100View::OnTerminalData(const std::string& text)
{
    if (!m_pSkt)
        return;
    std::string bytes;
    if (m_keyGuard != 0)
        bytes.assign(static_cast<std::size_t>(std::count(text.begin(), text.end(), kConnectByte)), kConnectByte);
    else
        bytes = text;
    ByteArrayVariant buffer(static_cast<ULONG>(bytes.size()));
    if (!buffer.valid())
        return;
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    // Sent even when empty or idle: the control reports "not connected" (code 21) itself.
    m_pSkt->SendB(buffer.get(), static_cast<LONG>(bytes.size()));
}

void CBKVT100View::OnSocketError(SHORT code)
{
    const char* text = socketErrorText(code);
    if (!text)
        return;
    if (m_quietErrors) {
        const QString detail = connectFailureDetail(code);
        m_lastTryFailure = detail.isEmpty() ? QString::fromLatin1(text) : detail;
        return;
    }
    tidewire::messageBoxWithDetail(QString::fromLatin1(text), connectFailureDetail(code), MB_OK);
}

QString CBKVT100View::connectFailureDetail(SHORT code)
{
    if (code != kSktErrConnect && code != kSktErrNoRemoteAddress)
        return {};
    const QString reason = m_pSkt ? QString::fromLatin1(m_pSkt->GetLastErrorText().c_str()) : QString();
    // The host as it was given, and for a failed connect the port it was tried on.
    const QString where = code == kSktErrConnect ? hostAndPort(m_server)
                                                 : QStringLiteral("\"%1\"").arg(QString::fromLatin1(m_server.host.c_str()));
    return reason.isEmpty() ? where : where + QStringLiteral(": ") + reason;
}

void CBKVT100View::OnSocketClose()
{
    if (m_connected != 1)
        return;
    m_connected = 0;
    if (m_pSkt)
        m_pSkt->Disconnect();
    if (m_reconnect)
        startReconnecting();
    showState();
}

void CBKVT100View::OnFileDisconnect()
{
    if (!m_pSkt || !m_pVt || m_connected != 1)
        return;
    m_connected = 0;
    try {
        WriteStringSetting(clientSettingNames().configName.get(), m_pVt->GetConfigurationName());
    } catch (const ComError&) {
        tidewire::messageBox(QStringLiteral("Error: Writing to registry"), MB_OK);
    }
    m_pSkt->Disconnect();
    m_pVt->Destroy();
    showState();
}

void CBKVT100View::OnDestroy()
{
    OnFileDisconnect();
    try {
        WriteDwordSetting(clientSettingNames().keyGuard.get(), m_keyGuard);
    } catch (const ComError& error) {
        tidewire::messageBox(QString::fromLatin1(registryWriteErrorText(error).c_str()), MB_OK);
    }
    if (m_pVt)
        m_pVt->DestroyWindow();
    if (m_pSkt)
        m_pSkt->DestroyWindow();
    CView::OnDestroy();
}

void CBKVT100View::showState()
{
    if (!m_report)
        return;
    QString retrying;
    if (m_reconnectTimer.isActive())
        retrying = m_reconnectTries == 0 ? QStringLiteral("waiting")
                                         : QStringLiteral("try %1 failed: %2").arg(m_reconnectTries).arg(m_lastTryFailure);
    m_report->ShowConnectionState(m_connected != 0, m_peer, m_keyGuard != 0, retrying);
}
