// The view's controls and connection: creation, connect, the receive drain, the KeyGuard filter,
// socket errors, close, disconnect, and the settings it reads and writes.
#include "client/bkvt100view.h"

#include "client/clientstrings.h"
#include "client/mainfrm.h"
#include "client/serverinfodlg.h"
#include "client/settings.h"
#include "client/socketerrors.h"
#include "components/host/sktcontract.h"
#include "components/host/vtcontract.h"
#include "platform/com/safearray.h"
#include "platform/framework/messagebox.h"

#include <QDialog>
#include <algorithm>
#include <cstdlib>
#include <new>

using namespace tidewire::host;

namespace {

constexpr LONG kServerPort = 5023;
constexpr const char* kTerminalConfig = "BKVT100ConfigClient";
constexpr SHORT kTerminalFont = 7;  // the DEC medium font
constexpr char kConnectByte = '\x17';

// A byte array variant over a fresh zero-filled array of `size` bytes; it owns the array.
class ByteArrayVariant {
public:
    explicit ByteArrayVariant(ULONG size)
    {
        VariantInit(&m_variant);
        if (SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, size)) {
            m_variant.vt = VT_ARRAY | VT_UI1;
            m_variant.parray = array;
        }
    }
    ~ByteArrayVariant() { VariantClear(&m_variant); }
    ByteArrayVariant(const ByteArrayVariant&) = delete;
    ByteArrayVariant& operator=(const ByteArrayVariant&) = delete;

    bool valid() const { return m_variant.parray != nullptr; }
    char* data() const { return static_cast<char*>(m_variant.parray->pvData); }
    VARIANT* get() { return &m_variant; }

private:
    VARIANT m_variant;
};

// The integer a text starts with: leading blanks, an optional sign, decimal digits; 0 without.
int leadingInteger(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

CBKVT100View::CBKVT100View()
{
    bindCommands();
    bindEvents();
}

CBKVT100View::~CBKVT100View()
{
    delete m_pVt;
    m_pVt = nullptr;
    delete m_pSkt;
    m_pSkt = nullptr;
}

void CBKVT100View::bindCommands()
{
    bindCommand(ID_FILE_CONNECT, [this] { OnFileConnect(); });
    bindUpdateCommand(ID_FILE_CONNECT, [this](CCmdUI& ui) { ui.Enable(m_connected == 0); });
    bindCommand(ID_FILE_DISCONNECT, [this] { OnFileDisconnect(); });
    bindUpdateCommand(ID_FILE_DISCONNECT, [this](CCmdUI& ui) { ui.Enable(m_connected != 0); });
    bindCommand(ID_TCPIP_SERVERINFO, [this] { OnServerInfo(); });
    bindCommand(ID_OPTIONS_COLORS, [this] { OnColors(); });
    bindUpdateCommand(ID_OPTIONS_COLORS, [this](CCmdUI& ui) { ui.Enable(m_connected != 0); });
    bindCommand(ID_KEYGUARD_ON, [this] { OnKeyGuard(1); });
    bindUpdateCommand(ID_KEYGUARD_ON, [this](CCmdUI& ui) { ui.SetCheck(m_keyGuard != 0); });
    bindCommand(ID_KEYGUARD_OFF, [this] { OnKeyGuard(0); });
    bindUpdateCommand(ID_KEYGUARD_OFF, [this](CCmdUI& ui) { ui.SetCheck(m_keyGuard == 0); });
    bindCommand(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
    bindCommand(ID_FILE_PRINT, [this] { OnFilePrint(false); });
    bindCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(false); });
    bindCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrint(true); });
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
    m_pVt = new (std::nothrow) CVt;
    if (!m_pVt || !m_pVt->Create("Brackenford VT100 Client", WS_CHILD | WS_VISIBLE, ControlRect {0, 0, 100, 100},
                                 this, IDC_VT220_CONTROL, &m_sinks))
        return -1;
    m_pVt->SetShowHelp(false);
    m_pSkt = new (std::nothrow) CSkt;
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
    std::string text;
    if (ReadSetting(clientSettingNames().keyGuard.get(), text))
        m_keyGuard = leadingInteger(text);
    showState();
}

void CBKVT100View::OnFileConnect()
{
    if (m_connected != 0 || !m_pSkt || !m_pVt)
        return;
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
        m_peer = QString::fromLatin1(address.c_str());
        const LONG resolved = m_pSkt->NameToAddr(address.c_str());
        // OnSocketConnect (or OnSocketError) runs inside Connect.
        if (!m_pSkt->Connect(kSocketProtocolTcp, resolved, kServerPort))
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
    // Drains everything waiting, in reads sized by the reported count. A box shown by an error
    // inside the loop runs a message loop, so the connection may have ended meanwhile.
    while (m_connected != 0) {
        const SHORT count = m_pSkt->GetReceiveCount();
        if (count < 1)
            break;
        ByteArrayVariant buffer(static_cast<ULONG>(count) + 1);
        if (!buffer.valid())
            break;
        m_pSkt->SetReceiveLen(count);
        const LONG read = m_pSkt->ReceiveB(buffer.get());
        // Every 0x00 is dropped rather than ending the text there: a foreign server may send
        // 0x00, and the rest of the read would be lost.
        std::string text;
        text.reserve(static_cast<std::size_t>(count));
        for (const char* byte = buffer.data(); byte != buffer.data() + count; ++byte)
            if (*byte != '\0')
                text.push_back(*byte);
        if (!text.empty())
            m_pVt->SetWriteData(text.c_str());
        if (read <= 0)
            break;  // a failed read reports itself through OnError; asking again would spin
    }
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
    if (const char* text = socketErrorText(code))
        tidewire::messageBox(QString::fromLatin1(text), MB_OK);
}

void CBKVT100View::OnSocketClose()
{
    if (m_connected != 1)
        return;
    m_connected = 0;
    if (m_pSkt)
        m_pSkt->Disconnect();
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
    if (auto* frame = dynamic_cast<CMainFrame*>(window()))
        frame->ShowConnectionState(m_connected != 0, m_peer, m_keyGuard != 0);
}
