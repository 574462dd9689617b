// The server view: its three children, the terminal's start and the operator's commands.
#include "server/bkvt100servview.h"

#include "components/host/vtcontract.h"
#include "platform/framework/guard.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/statusbar.h"
#include "server/breakkey.h"
#include "server/history/logdialog.h"
#include "server/listeningdlg.h"
#include "server/serverhelp.h"
#include "server/servermessages.h"
#include "server/serversettings.h"
#include "server/serverstrings.h"
#include "server/typing/typingdlg.h"
#include "server/web/webviewerdlg.h"

#include <QResizeEvent>
#include <new>

namespace {
constexpr const char* kTerminalConfig = "BKVT100Config";
constexpr SHORT kTerminalFont = 7;  // DEC medium
}

CBKVT100ServView::CBKVT100ServView(bool unattended, CStatusBar* statusBar)
    : m_report(this, statusBar), m_unattended(unattended)
{
    bindMessage(serverMessages().serverStarted, this, &CBKVT100ServView::OnServerStarted);
    bindCommand(ID_PORT_CONFIGURATION, [this] { OnPortConfiguration(); });
    bindUpdateCommand(ID_PORT_CONFIGURATION, [](CCmdUI&) {});  // stays enabled
    bindCommand(ID_REDRAW_REQUEST, [this] { OnRedrawRequest(); });
    bindUpdateCommand(ID_REDRAW_REQUEST,
                      [this](CCmdUI& item) { item.SetCheck(m_pEngine && m_pEngine->RedrawRequest()); });
    bindCommand(ID_SEND_BREAK, [this] { OnSendBreak(); });
    bindUpdateCommand(ID_SEND_BREAK, [this](CCmdUI& item) {
        item.Enable(m_pEngine && m_pEngine->GetPortFile() && m_pEngine->GetPortFile()->IsOpen());
    });
    bindCommand(ID_LOG_DEVICE_OUTPUT, [this] {
        if (m_pEngine)
            RunLogDialog(m_pEngine->DeviceLog(), this);
    });
    bindCommand(ID_REPLAY_SCREEN, [this] { OnReplayScreen(); });
    bindUpdateCommand(ID_REPLAY_SCREEN,
                      [this](CCmdUI& item) { item.SetCheck(m_pEngine && m_pEngine->ReplayScreen()); });
    bindCommand(ID_CONNECTIONS, [this] { OnConnections(); });
    bindCommand(ID_LISTENING, [this] { OnListening(); });
    bindCommand(ID_TYPING, [this] { OnTyping(); });
    bindCommand(ID_WEB_VIEWER, [this] { OnWebViewer(); });
    bindCommand(ID_COLORS, [this] { OnColors(); });
    for (const bool utf8 : {false, true}) {
        const UINT id = utf8 ? ID_ENCODING_UTF8 : ID_ENCODING_DEC;
        bindCommand(id, [this, utf8] { OnEncoding(utf8); });
        bindUpdateCommand(id, [this, utf8](CCmdUI& ui) {
            ui.Enable(terminalRunning());
            ui.SetCheck(terminalRunning() && m_pTerminal->GetUtf8() == utf8);
        });
    }
    bindCommand(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
    bindPrintCommands();
    m_eventSinks.addStringRef(IDC_VT220_CONTROL, tidewire::host::kEventOnData,
                              [this](const std::string& text) { OnTerminalData(text); });
}

// The engine first: its destruction closes the clients; the windows are already gone.
CBKVT100ServView::~CBKVT100ServView()
{
    m_pWebViewer.reset();
    m_pEngine.reset();
    m_pTerminal.reset();
    m_pConnectionList.reset();
}

int CBKVT100ServView::OnCreate()
{
    if (CView::OnCreate() == -1)
        return -1;
    m_pTerminal.reset(new (std::nothrow) tidewire::host::CVt);
    if (!m_pTerminal
        || !m_pTerminal->Create("Brackenford VT100 Client", WS_CHILD | WS_VISIBLE, ControlRect {0, 0, 100, 100},
                                this, IDC_VT220_CONTROL, &m_eventSinks))
        return -1;
    m_pTerminal->SetShowHelp(false);
    (new BreakKey([this] { OnSendBreak(); }, this))->watch(m_pTerminal.get());

    m_pEngine.reset(new (std::nothrow) CServerEngineWnd(this, m_pTerminal.get()));
    if (!m_pEngine
        || !m_pEngine->Create(this, QStringLiteral("Brackenford VT100 server"), IDC_SERVER_ENGINE, false))
        return -1;
    m_pEngine->setReport(&m_report);
    m_pEngine->SetUnattended(m_unattended);

    m_pConnectionList.reset(new (std::nothrow) CConnectionListDlg(nullptr));
    if (!m_pConnectionList)
        return -1;
    m_pConnectionList->SetClientList(&m_pEngine->GetClientList(), &m_pEngine->GetDroppedClients());
    if (!m_pConnectionList->Create(this))
        return -1;
    m_pConnectionList->rowMenu()->setHandler(
        [this](const QString& address, UINT port, RowAction action) { OnConnectionRowAction(address, port, action); });
    m_pConnectionList->hide();
    m_pConnectionList->SetOtherRows([this] { return m_pWebViewer ? m_pWebViewer->rows() : std::vector<ConnectionRow>(); });
    m_pWebViewer = OpenWebViewer(screenSource(), nullptr);
    attachWebKeyboard();
    return 0;
}

// Browsers' keys: the terminal encodes them, the typing policy says who may, the port takes them;
// the device log has the browsers' comings, typing and goings as it has the clients'.
void CBKVT100ServView::attachWebKeyboard()
{
    if (!m_pWebViewer)
        return;
    m_pWebViewer->setLog(&m_pEngine->DeviceLog());
    tidewire::host::CVt* terminal = m_pTerminal.get();
    m_pWebViewer->setKeyboard({
        [terminal](const QtKeyPress& key) { return terminal->KeyBytes(key.key, key.modifiers, key.text, key.autoRepeat); },
        [this](const std::string& address) { return m_pEngine->GetTypingPolicy().mayType(address); },
        [this](const std::string& bytes) { return writeToPort(bytes); },
    });
}

void CBKVT100ServView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (m_pEngine)
        m_pEngine->Start();
}

void CBKVT100ServView::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    if (m_pTerminal)
        m_pTerminal->setGeometry(0, 0, event->size().width(), event->size().height());
}

LRESULT CBKVT100ServView::OnServerStarted(WPARAM, LPARAM)
{
    if (!m_pTerminal)
        return -1;
    m_pTerminal->Initialize(kTerminalConfig);
    m_pTerminal->VtFont(kTerminalFont);
    if (m_pEngine && m_pEngine->RedrawRequest())
        OnTerminalData(std::string(1, static_cast<char>(CServerEngineWnd::kRedrawRequestByte)));
    return 0;
}

void CBKVT100ServView::OnTerminalData(const std::string& text)
{
    writeToPort(text);
}

bool CBKVT100ServView::writeToPort(const std::string& text)
{
    // A closed port has no descriptor to write to: the text is dropped, as nothing could take it.
    CSerialPortFile* port = m_pEngine ? m_pEngine->GetPortFile() : nullptr;
    if (!port || !port->IsOpen() || text.empty())
        return false;
    // The control's event carries no error back, so a failed write is reported here.
    return tidewire::runReportingExceptions([&] { port->Write(text.data(), static_cast<UINT>(text.size())); });
}

// The frame's idle text says how the server stands, so the operator knows why the terminal is
// quiet or nobody can connect.
void CBKVT100ServView::Report::stateChanged(const EngineState& state)
{
    if (m_statusBar)
        m_statusBar->setIdleMessage(DescribeEngineState(state));
}

void CBKVT100ServView::OnPortConfiguration()
{
    if (m_pEngine)
        m_pEngine->ConfigurePort();
}

// Serial > Send Redraw Request on Connect: toggled and kept in the instance's server.ini.
void CBKVT100ServView::OnRedrawRequest()
{
    if (m_pEngine && !m_pEngine->SetRedrawRequest(!m_pEngine->RedrawRequest()))
        warnUnsaved();
}

void CBKVT100ServView::warnUnsaved()
{
    tidewire::messageBoxWithDetail(
        QStringLiteral("Unable to save the setting; it holds until the server ends."),
        QString::fromLocal8Bit(ServerIniPath().c_str()), MB_OK | MB_ICONWARNING);
}

// Changed settings are saved and listened on at once; the connected clients stay.
void CBKVT100ServView::OnListening()
{
    if (!m_pEngine)
        return;
    CListeningDlg dialog(m_pEngine->GetListenSettings(), window());
    if (dialog.exec() == QDialog::Accepted && !m_pEngine->SetListenSettings(dialog.settings()))
        warnUnsaved();
}

void CBKVT100ServView::OnSendBreak()
{
    CSerialPortFile* port = m_pEngine ? m_pEngine->GetPortFile() : nullptr;
    if (port)
        port->SendBreak();
}

// TCP-IP > Typing...: the policy for every client the operator has not decided for.
void CBKVT100ServView::OnTyping()
{
    if (!m_pEngine)
        return;
    CTypingDlg dialog(m_pEngine->GetTypingPolicy(), this);
    if (dialog.exec() == QDialog::Accepted && !m_pEngine->SetTypingPolicy(dialog.policy()))
        warnUnsaved();
}

CWebViewer::ScreenSource CBKVT100ServView::screenSource() const
{
    return [terminal = m_pTerminal.get()] { return terminal->ScreenCells(); };
}

// TCP-IP > Web Viewer...: the settings saved, and the door closed and opened again on them (the
// browsers watching reconnect), so what the dialog shows is what runs.
void CBKVT100ServView::OnWebViewer()
{
    if (!m_pTerminal)
        return;
    CWebViewerDlg dialog(LoadWebSettings(), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!SaveWebSettings(dialog.settings()))
        warnUnsaved();
    m_pWebViewer.reset();
    if (dialog.settings().port == 0)
        return;
    std::string error;
    m_pWebViewer = OpenWebViewer(dialog.settings(), screenSource(), nullptr, error);
    attachWebKeyboard();
    if (!m_pWebViewer)
        tidewire::messageBoxWithDetail(QStringLiteral("The web viewer cannot open; browsers cannot watch."),
                                       QString::fromLocal8Bit(error.c_str()), MB_OK | MB_ICONWARNING);
}

void CBKVT100ServView::OnConnectionRowAction(const QString& address, UINT port, RowAction action)
{
    const TypingOverride choice = action == RowAction::AllowTyping ? TypingOverride::Allow : TypingOverride::Watch;
    CClientSocket* client = m_pEngine ? m_pEngine->FindClient(address, port) : nullptr;
    if (!client) {  // a browser's row, or a client gone since the list showed it
        if (m_pWebViewer && action == RowAction::Disconnect)
            m_pWebViewer->disconnectViewer(address, port);
        else if (m_pWebViewer)
            m_pWebViewer->setTyping(address, port, choice);
        return;
    }
    if (action == RowAction::Disconnect)
        m_pEngine->DisconnectClient(client);
    else
        m_pEngine->SetClientTyping(client, choice);
}

// TCP-IP > Replay Screen to New Clients: toggled and kept in the instance's server.ini.
void CBKVT100ServView::OnReplayScreen()
{
    if (m_pEngine && !m_pEngine->SetReplayScreen(!m_pEngine->ReplayScreen()))
        warnUnsaved();
}

void CBKVT100ServView::OnConnections()
{
    if (m_pConnectionList)
        m_pConnectionList->show();
}

void CBKVT100ServView::OnColors()
{
    if (m_pTerminal && !m_pTerminal->ConfigureColor())
        tidewire::messageBox(QStringLiteral("Unable to configure terminal colors!"), MB_OK);
}

bool CBKVT100ServView::terminalRunning() const
{
    return m_pTerminal && !m_pTerminal->GetConfigurationName().empty();
}

// The terminal reads the device in the chosen encoding from now on; the configuration keeps it.
void CBKVT100ServView::OnEncoding(bool utf8)
{
    if (!terminalRunning())
        return;
    m_pTerminal->SetUtf8(utf8);
    if (!m_pTerminal->SaveConfig(kTerminalConfig))
        tidewire::messageBox(QStringLiteral("Unable to save the terminal's character encoding!"), MB_OK);
}

void CBKVT100ServView::OnHelpContents()
{
    ShowServerHelp("Introducing Tidewire.htm");
}

void CBKVT100ServView::OnDestroy()
{
    if (m_pTerminal) {
        if (!m_pTerminal->SaveConfig(kTerminalConfig))
            tidewire::messageBox(QStringLiteral("Unable to save terminal settings"), MB_OK);
        m_pTerminal->Destroy();
    }
    if (m_pEngine)
        m_pEngine->DestroyWindow();
    if (m_pConnectionList)
        m_pConnectionList->DestroyWindow();
    CView::OnDestroy();
}
