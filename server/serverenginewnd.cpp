// The engine window's life: creation, Start, Stop, the port configuration command, the serial
// pass, the flush timer and destruction.
#include "server/serverenginewnd.h"
#include "platform/base/prefix.h"

#include "platform/framework/messagebox.h"
#include "platform/framework/strings.h"
#include "server/announce/serverannouncement.h"
#include "server/serial/serialcommdialog.h"
#include "server/serial/serialcommexception.h"
#include "server/serial/settingsfilereport.h"
#include "server/servermessages.h"
#include "server/serversettings.h"
#include "server/telnet/telnetdoor.h"

#include <QApplication>
#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace {

// Shows the wait cursor for the guard's lifetime.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs `action` when the scope ends, by return or by exception. The action is held as it is (no
// std::function), so a guard costs no allocation.
template <class Action>
class AtScopeEnd {
public:
    explicit AtScopeEnd(Action action) : m_action(std::move(action)) {}
    ~AtScopeEnd() { m_action(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Action m_action;
};

// The bytes of raw[0..n) without 0x00, as `text` and the returned length: raw itself when it holds
// no 0x00 (the usual case, no copy), else the runs between them copied into `out`.
DWORD stripNul(const BYTE* raw, DWORD n, BYTE* out, const BYTE*& text)
{
    const BYTE* const end = raw + n;
    const auto* zero = static_cast<const BYTE*>(std::memchr(raw, 0, n));
    text = raw;
    if (!zero)
        return n;
    text = out;
    BYTE* next = out;
    for (const BYTE* run = raw; run < end;) {
        const BYTE* stop = zero ? zero : end;
        std::memcpy(next, run, static_cast<std::size_t>(stop - run));
        next += stop - run;
        run = stop + (zero ? 1 : 0);
        zero = run < end ? static_cast<const BYTE*>(std::memchr(run, 0, static_cast<std::size_t>(end - run)))
                         : nullptr;
    }
    return static_cast<DWORD>(next - out);
}

}  // namespace

CServerEngineWnd::CServerEngineWnd(CWnd* view, tidewire::host::CVt* terminal)
    : m_terminal(terminal), m_view(view)
{
    m_dropList.reserve(10);
    bindMessage(serverMessages().serialData, this, &CServerEngineWnd::OnSerialData);
    bindMessage(serverMessages().clientConnect, this, &CServerEngineWnd::OnClientConnect);
    bindMessage(serverMessages().clientData, this, &CServerEngineWnd::OnClientData);
    bindMessage(serverMessages().clientClose, this, &CServerEngineWnd::OnClientClose);
}

CServerEngineWnd::~CServerEngineWnd()
{
    m_reader.stop(kReaderStopMs);
    m_portConfig.reset();
    m_portFile.reset();
    m_listeningSocket.reset();
    m_telnetDoor.reset();
    while (!m_clients.empty())
        m_clients.pop_front();
    m_readBuffer.reset();
    m_outputBuffer.reset();
}

int CServerEngineWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    m_portConfig.reset(new (std::nothrow) COXSerialCommConfig);
    if (!m_portConfig)
        return -1;
    LoadPortSettings(*m_portConfig, GetConfigFilePath());
    m_redrawRequest = LoadRedrawRequest();
    m_typingPolicy = LoadTypingPolicy(m_typingProblems);
    m_clientLimit = ClientLimit::load();
    QStringList troubles;
    m_listen = LoadListenSettings(troubles);
    reportListenSettingsTrouble(troubles);
    m_replay = LoadReplaySettings();
    m_log.setTrouble([this](const QString& text) { m_report->showTrouble(text, text, MB_OK | MB_ICONWARNING); });
    m_log.stateChanged(State());
    if (const std::string refused = m_log.configure(LoadLogSettings()); !refused.empty())
        m_report->showTrouble(QString::fromStdString("The device log is off: " + refused), QString(), MB_OK | MB_ICONWARNING);
    m_portFile.reset(new (std::nothrow) CSerialPortFile);
    m_readBuffer.reset(new (std::nothrow) BYTE[kTransferBufferSize]);
    m_outputBuffer.reset(new (std::nothrow) BYTE[kTransferBufferSize]);
    if (!m_portFile || !m_readBuffer || !m_outputBuffer)
        return -1;
    m_announcement.reset(new (std::nothrow) ServerAnnouncement);
    armFlush();
    return 0;
}

void CServerEngineWnd::OnDestroy()
{
    if (m_portConfig)
        SavePortSettings(*m_portConfig, GetConfigFilePath());
    if (m_started)
        Stop();
    CWnd::OnDestroy();
}

void CServerEngineWnd::OnTimer(UINT_PTR id)
{
    if (id == kFlushTimer)
        FlushClients();
    else if (id == kPortWatchTimer)
        watchPort();
    CWnd::OnTimer(id);
}

// A device that goes away (a USB adapter unplugged, the far side of a pty closed) leaves the port
// hung up for good; the reader has reported it once. The engine then stops and, every tick, tries
// the same port with the same settings without asking anyone; once it opens, the ordinary Start
// runs (the terminal loaded, 0x17 sent), and the clients, who stayed connected, carry on. A tick
// may come while a box is open (its loop runs the timers), the reader's box among them: the search
// goes on under it, and a Stop that runs such a loop can't start a second tick.
void CServerEngineWnd::watchPort()
{
    if (m_watching)
        return;
    m_watching = true;
    const AtScopeEnd done([this] { m_watching = false; });
    if (m_retrying) {
        ++m_searchTries;
        if (reopenLostPort() && Start())
            setRetrying(false);
        else
            reportState();
        return;
    }
    if (m_started && m_portFile->IsHungUp()) {
        stopForSearch();
        m_searchTries = 0;
        setRetrying(true);
        SetTimer(kPortWatchTimer, kPortWatchPeriodMs);  // Stop ended the watch; the search goes on
    }
}

// The lost device again, by the way it was opened: a port opened through its ports/COMn link only
// through that link (a missing link is a missing device), so the search never takes another device.
bool CServerEngineWnd::reopenLostPort()
{
    COXSerialCommException ignored;
    if (m_portFile->Reopen(*m_portConfig, &ignored) && !m_portFile->IsHungUp())
        return true;
    m_portFile->Close();
    return false;
}

void CServerEngineWnd::setRetrying(bool retrying)
{
    m_retrying = retrying;
    reportState();
}

void CServerEngineWnd::setReport(EngineReport* report)
{
    m_report = report ? report : &m_boxesOnly;
    reportState();
}

bool CServerEngineWnd::SetRedrawRequest(bool on)
{
    m_redrawRequest = on;
    return SaveRedrawRequest(on);
}

bool CServerEngineWnd::SetReplayScreen(bool on)
{
    m_replay.screen = on;
    return SaveReplayScreen(on);
}

EngineState CServerEngineWnd::State() const
{
    EngineState state;
    if (m_portConfig) {
        state.port = m_portConfig->PortName();
        state.settings = m_portConfig->LineText();
    }
    state.portOpen = m_portFile && m_portFile->IsOpen();
    state.searching = m_retrying;
    state.searchTries = m_searchTries;
    state.listening = m_listeningSocket != nullptr;
    state.listenPort = m_listen.port;
    state.clients = m_clients.size();
    return state;
}

void CServerEngineWnd::reportState()
{
    const EngineState state = State();
    m_log.stateChanged(state);
    m_report->stateChanged(state);
    announce();
}

// Opens the port, showing the error and the settings dialog until it opens or the user cancels.
// A port the search for a lost device has opened again is taken as it is.
bool CServerEngineWnd::openPort()
{
    COXSerialCommException failure;
    while (!m_portFile->IsOpen() && !m_portFile->Open(*m_portConfig, &failure)) {
        showOpenFailure(failure);
        if (m_unattended || configureDialog() != IDOK)
            return false;
    }
    m_portFile->SetWriteFailureHandler(
        [this](const COXSerialCommException& e) { reportPortTrouble(e.errorText()); });
    reportRefusedSettings();
    return true;
}

// Creates the listening socket (an unattended engine's search keeps the one it has); on failure
// the socket is gone and the message shown.
bool CServerEngineWnd::listen()
{
    if (m_listeningSocket)
        return true;
    m_listeningSocket.reset(new (std::nothrow) CListeningSocket(this));
    if (!m_listeningSocket)
        return false;
    const QByteArray address = m_listen.address.toLatin1();
    const bool everyIPv6 = m_listen.family() == AF_INET6;  // "::" binds as an empty address
    if (!m_listeningSocket->Create(m_listen.port, SOCK_STREAM, FD_ALL_EVENTS,
                                   everyIPv6 ? nullptr : address.constData(), m_listen.family())) {
        showListenFailure(QStringLiteral("ERROR: Unable to create listening socket"), errno);
        m_listeningSocket.reset();
        return false;
    }
    // The backlog holds a whole burst of clients; OnAccept takes them all at once.
    if (!m_listeningSocket->Listen(SOMAXCONN)) {
        showListenFailure(QStringLiteral("ERROR: Cannot make socket listen"), errno);
        m_listeningSocket.reset();
        return false;
    }
    // The telnet door opens and closes with the raw listener; a door that cannot open is told
    // and the raw port serves on. The old door goes first: its port is the new one's.
    QString doorFailure;
    m_telnetDoor.reset();
    m_telnetDoor = TelnetDoor::Open(this, doorFailure);
    if (!doorFailure.isEmpty())
        m_report->showTrouble(doorFailure, doorFailure, MB_OK | MB_ICONWARNING);
    return true;
}

BOOL CServerEngineWnd::Start()
{
    if (m_started || !m_portFile || !m_portConfig)
        return FALSE;
    // Whatever the outcome, the state is told: a failed start has closed the port again.
    const AtScopeEnd told([this] { reportState(); });
    reportTypingProblems();
    if (!openPort()) {
        if (m_unattended)
            searchWhileListening();
        return FALSE;
    }
    DWORD mask = 0;
    if (!m_portFile->GetEventMask(mask)) {
        m_portFile->Close();
        m_report->showFailure(QStringLiteral("ERROR: Unable to set comm events"), QString(), MB_OK);
        return FALSE;
    }
    m_portFile->SetEventMask(mask | EV_RXCHAR);
    m_portFile->SetDtr(true);
    m_portFile->SetRts(true);
    if (!listen()) {
        m_portFile->Close();
        return FALSE;
    }
    if (m_view)
        SendMessage(m_view, serverMessages().serverStarted, 0, 0);
    auto* params = new (std::nothrow)
        SerialReaderParams {m_portFile.get(), -1, serverMessages().serialData, this, &m_gatherMicros};
    if (!params || !m_reader.start(params)) {  // start takes the block over, even when it fails
        m_portFile->Close();
        m_listeningSocket.reset();
        m_telnetDoor.reset();
        return FALSE;
    }
    m_started = true;
    SetTimer(kPortWatchTimer, kPortWatchPeriodMs);
    return TRUE;
}

// A port that did not open, for an unattended engine: it listens all the same and looks for the
// port as for a lost device, with the stored settings; the failure has been told once.
void CServerEngineWnd::searchWhileListening()
{
    if (!listen())
        return;
    m_searchTries = 0;
    if (!m_retrying)
        setRetrying(true);
    SetTimer(kPortWatchTimer, kPortWatchPeriodMs);
}

BOOL CServerEngineWnd::Stop()
{
    closePort();
    m_listeningSocket.reset();
    m_telnetDoor.reset();
    reportState();
    return TRUE;
}

// Unattended, the clients may keep coming while the port is closed; otherwise this is Stop.
void CServerEngineWnd::stopForSearch()
{
    if (m_unattended)
        closePort();
    else
        Stop();
}

void CServerEngineWnd::closePort()
{
    // Bounded: a reader blocked in the hand-over gets its pass while we wait, then sees the stop.
    m_reader.stop(kReaderStopMs);
    if (m_portFile) {
        m_portFile->SetDtr(false);
        m_portFile->SetRts(false);
        m_portFile->Close();
    }
    m_started = false;
    KillTimer(kPortWatchTimer);
}

void CServerEngineWnd::ConfigurePort()
{
    if (!m_portFile || !m_portConfig)
        return;
    // The engine's own port passes the dialog's trial open: it is ours, and Stop releases it.
    if (configureDialog() != IDOK)
        return;
    applyPortSettings();
}

void CServerEngineWnd::ReloadPortSettings()
{
    if (!m_portFile || !m_portConfig)
        return;
    // As at the start: a file that is missing or cannot be read is told, and the defaults apply.
    LoadPortSettings(*m_portConfig, GetConfigFilePath());
    applyPortSettings();
}

// The port opened anew with the settings now held; the clients stay connected.
void CServerEngineWnd::applyPortSettings()
{
    WaitCursor wait;
    stopForSearch();
    if (m_retrying)
        setRetrying(false);  // the new settings replace the search for the lost device
    Start();
}

bool CServerEngineWnd::SetListenSettings(const ListenSettings& settings)
{
    const bool saved = SaveListenSettings(settings);
    if (settings == m_listen)
        return saved;
    m_listen = settings;
    if (m_listeningSocket) {
        m_listeningSocket.reset();
        listen();
        reportState();
    }
    return saved;
}

LRESULT CServerEngineWnd::OnSerialData(WPARAM, LPARAM)
{
    if (!m_portFile)
        return -1;
    m_dropList.clear();
    BYTE* const raw = m_readBuffer.get();
    BYTE* const chunk = m_outputBuffer.get();
    // A pass that lasts longer than a slice ends after its current chunk, with bytes still waiting:
    // the reader hands them over at once, and meanwhile the event loop gets its turn. Otherwise a
    // line whose bytes come faster than one chunk reaches every client (a trickle of single bytes
    // with some hundreds of clients) keeps the pass going for ever, and no client is accepted,
    // read or flushed.
    const auto passStart = std::chrono::steady_clock::now();
    const auto sliceEnd = passStart + kPassSlice;
    // A pass that fails (a hang-up) still closes the clients it overflowed: there may be no
    // other pass to do it, and their flush would run for ever.
    DWORD passBytes = 0;
    const AtScopeEnd closing([this, passStart, &passBytes] {
        closeDropped();
        updateGatherWindow(std::chrono::steady_clock::now() - passStart, passBytes);
    });
    for (DWORD waiting = m_portFile->BytesWaiting(); waiting > 0; waiting = m_portFile->BytesWaiting()) {
        std::exception_ptr failure;
        const UINT got = readBurst(raw, waiting, failure);
        passBytes += got;
        m_log.deviceBytes(raw, got);
        const BYTE* text = raw;
        const DWORD length = stripNul(raw, got, chunk, text);
        if (m_terminal)
            writeToTerminal(text, length);
        DeliverChunk(text, length);
        if (failure)
            std::rethrow_exception(failure);  // after the bytes already read have gone out
        if (got == 0)
            break;  // the read time-outs expired with nothing read: the next arrival brings a pass
        if (std::chrono::steady_clock::now() >= sliceEnd)
            break;
    }
    return 0;
}

// Each fan-out costs every client one send, whatever the chunk's size: on a busy line (a trickle of
// single bytes) with many clients the reader gathers arrivals before the next pass, for a multiple
// of what the last pass took, so the sends take a bounded share of the processor however many
// clients there are, and the wait grows only as far as one fan-out's own time. A quiet line's
// byte still goes out at once, and with few clients nothing is gathered: there a send costs less
// than the wait. Nor is a streaming line's (a pass that read kGatherBytes or more): its chunks
// already carry many bytes per send, and waiting would only slow it.
void CServerEngineWnd::updateGatherWindow(std::chrono::steady_clock::duration passTime, DWORD passBytes)
{
    using std::chrono::microseconds;
    const auto window = m_clients.size() < kGatherClients || passBytes >= kGatherBytes
        ? microseconds(0)
        : std::min(kGatherMost, std::chrono::duration_cast<microseconds>(passTime * kGatherFactor));
    m_gatherMicros.store(static_cast<unsigned>(window.count()), std::memory_order_relaxed);
}

// The control takes the chunk as a zero-terminated text; the copy's storage is kept, so once the
// first full chunk has been written a pass allocates nothing of its own. (The call makes the
// text an automation string, which the control's wrapper allocates and frees.)
void CServerEngineWnd::writeToTerminal(const BYTE* text, DWORD length)
{
    m_terminalText.assign(reinterpret_cast<const char*>(text), length);
    m_terminal->SetWriteData(m_terminalText.c_str());
}

// Reads the `waiting` bytes and, with several clients, goes on taking what has arrived meanwhile
// while the read buffer has room, so that one chunk takes up to 10000 bytes. A pty's queue
// holds at most 4095 bytes, and each chunk costs every client one send whatever its size: on a
// busy line gathering cuts the sends per byte by more than half. Each further read takes what has
// arrived without asking for the count first (a pty's read first waits for what its driver is
// still moving, about 25 us), and the first that finds nothing ends the chunk; with fewer than
// kGatherClients clients that wait costs more than the sends it saves. Nothing waits for bytes
// that are not on their way, so a quiet line's byte goes out at once. A failure after some bytes
// were read is handed back in `failure`, so those bytes still reach the clients first.
UINT CServerEngineWnd::readBurst(BYTE* raw, DWORD waiting, std::exception_ptr& failure)
{
    UINT got = m_portFile->Read(raw, std::min<DWORD>(waiting, kTransferBufferSize));
    if (m_clients.size() < kGatherClients)
        return got;
    try {
        for (UINT last = got; last > 0 && got < kTransferBufferSize; got += last)
            last = m_portFile->ReadArrived(raw + got, kTransferBufferSize - got);
    } catch (...) {
        failure = std::current_exception();
    }
    return got;
}

QString CServerEngineWnd::GetConfigFilePath()
{
    // The whole path: cut to 256 characters it would name another folder. Beside the program in
    // its build folder; in the user's prefix when installed (the platform's module-folder rule).
    return QString::fromLocal8Bit(tidewire::moduleFolderFile("BKCCfg.dat"));
}
