// The engine window's life: creation, Start, Stop, the port configuration command, the serial
// pass, the flush timer and destruction.
#include "server/serverenginewnd.h"
#include "platform/base/prefix.h"

#include "platform/framework/messagebox.h"
#include "platform/framework/strings.h"
#include "server/serial/serialcommdialog.h"
#include "server/serial/serialcommexception.h"
#include "server/serial/settingsfilereport.h"
#include "server/servermessages.h"

#include <QApplication>
#include <QGuiApplication>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <poll.h>

namespace {

// Shows the wait cursor for the guard's lifetime.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs `action` when the scope ends, by return or by exception.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> action) : m_action(std::move(action)) {}
    ~AtScopeEnd() { m_action(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> m_action;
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

// True when the port's line has hung up: the kernel reports that on the descriptor whatever
// events are asked for, and it lasts until the port is closed.
bool hungUp(const CSerialPortFile& port)
{
    pollfd watch {port.pollHandle(), 0, 0};
    return watch.fd >= 0 && ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace

CServerEngineWnd::CServerEngineWnd(CWnd* view, tidewire::host::CVt* terminal)
    : m_pTerminal(terminal), m_pView(view)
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
    m_pPortConfig.reset();
    m_pPortFile.reset();
    m_pListeningSocket.reset();
    while (!m_clients.empty())
        m_clients.pop_front();
    m_pReadBuffer.reset();
    m_pOutputBuffer.reset();
}

int CServerEngineWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    m_pPortConfig.reset(new (std::nothrow) COXSerialCommConfig);
    if (!m_pPortConfig)
        return -1;
    LoadPortSettings(*m_pPortConfig, GetConfigFilePath());
    m_pPortFile.reset(new (std::nothrow) CSerialPortFile);
    m_pReadBuffer.reset(new (std::nothrow) BYTE[kTransferBufferSize]);
    m_pOutputBuffer.reset(new (std::nothrow) BYTE[kTransferBufferSize]);
    if (!m_pPortFile || !m_pReadBuffer || !m_pOutputBuffer)
        return -1;
    armFlush();
    return 0;
}

void CServerEngineWnd::OnDestroy()
{
    if (m_pPortConfig)
        SavePortSettings(*m_pPortConfig, GetConfigFilePath());
    if (m_bStarted)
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
// runs (the terminal loaded, 0x17 sent), and the clients, who stayed connected, carry on.
void CServerEngineWnd::watchPort()
{
    if (m_bRetrying) {
        COXSerialCommException ignored;
        if (!m_pPortFile->Open(*m_pPortConfig, &ignored) || hungUp(*m_pPortFile))
            return;
        m_pPortFile->Close();
        if (Start())
            setRetrying(false);
        return;
    }
    if (m_bStarted && hungUp(*m_pPortFile)) {
        Stop();
        setRetrying(true);
        SetTimer(kPortWatchTimer, kPortWatchPeriodMs);  // Stop ended the watch; the search goes on
    }
}

void CServerEngineWnd::setRetrying(bool retrying)
{
    m_bRetrying = retrying;
    if (m_onRetry)
        m_onRetry(retrying);
}

// Opens the port, showing the error and the settings dialog until it opens or the user cancels.
bool CServerEngineWnd::openPort()
{
    COXSerialCommException failure;
    while (!m_pPortFile->Open(*m_pPortConfig, &failure)) {
        showOpenFailure(failure);
        if (configureDialog() != IDOK)
            return false;
    }
    m_pPortFile->SetWriteFailureHandler(
        [this](const COXSerialCommException& e) { reportPortTrouble(e.errorText()); });
    reportRefusedSettings();
    return true;
}

// Creates the listening socket; on failure the socket is gone and the message shown.
bool CServerEngineWnd::listen()
{
    m_pListeningSocket.reset(new (std::nothrow) CListeningSocket(this));
    if (!m_pListeningSocket)
        return false;
    if (!m_pListeningSocket->Create(kListenPort, SOCK_STREAM, FD_ALL_EVENTS)) {
        tidewire::messageBox(QStringLiteral("ERROR: Unable to create listening socket"), MB_OK);
        m_pListeningSocket.reset();
        return false;
    }
    // The backlog holds a whole burst of clients; OnAccept takes them all at once.
    if (!m_pListeningSocket->Listen(SOMAXCONN)) {
        tidewire::messageBox(QStringLiteral("ERROR: Cannot make socket listen"), MB_OK);
        m_pListeningSocket.reset();
        return false;
    }
    return true;
}

BOOL CServerEngineWnd::Start()
{
    if (m_bStarted || !m_pPortFile || !m_pPortConfig)
        return FALSE;
    if (!openPort())
        return FALSE;
    DWORD mask = 0;
    if (!m_pPortFile->GetEventMask(mask)) {
        m_pPortFile->Close();
        tidewire::messageBox(QStringLiteral("ERROR: Unable to set comm events"), MB_OK);
        return FALSE;
    }
    m_pPortFile->SetEventMask(mask | EV_RXCHAR);
    m_pPortFile->SetDtr(true);
    m_pPortFile->SetRts(true);
    if (!listen()) {
        m_pPortFile->Close();
        return FALSE;
    }
    if (m_pView)
        SendMessage(m_pView, serverMessages().serverStarted, 0, 0);
    auto* params = new (std::nothrow)
        SerialReaderParams{m_pPortFile.get(), m_reader.stopEvent(), serverMessages().serialData, this,
                           &m_gatherMicros};
    if (!params || !m_reader.start(params)) {  // start takes the block over, even when it fails
        m_pPortFile->Close();
        m_pListeningSocket.reset();
        return FALSE;
    }
    m_bStarted = true;
    SetTimer(kPortWatchTimer, kPortWatchPeriodMs);
    return TRUE;
}

BOOL CServerEngineWnd::Stop()
{
    // Bounded: a reader blocked in the hand-over gets its pass while we wait, then sees the stop.
    m_reader.stop(kReaderStopMs);
    if (m_pPortFile) {
        m_pPortFile->SetDtr(false);
        m_pPortFile->SetRts(false);
        m_pPortFile->Close();
    }
    m_pListeningSocket.reset();
    m_bStarted = false;
    KillTimer(kPortWatchTimer);
    return TRUE;
}

void CServerEngineWnd::ConfigurePort()
{
    if (!m_pPortFile || !m_pPortConfig)
        return;
    // The engine's own port passes the dialog's trial open: it is ours, and Stop releases it.
    if (configureDialog() != IDOK)
        return;
    WaitCursor wait;
    Stop();
    if (m_bRetrying)
        setRetrying(false);  // the operator's choice replaces the search for the lost device
    Start();
}

LRESULT CServerEngineWnd::OnSerialData(WPARAM, LPARAM)
{
    if (!m_pPortFile)
        return -1;
    m_dropList.clear();
    BYTE* const raw = m_pReadBuffer.get();
    BYTE* const chunk = m_pOutputBuffer.get();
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
    for (DWORD waiting = m_pPortFile->BytesWaiting(); waiting > 0;
         waiting = m_pPortFile->BytesWaiting()) {
        std::exception_ptr failure;
        const UINT got = readBurst(raw, waiting, failure);
        passBytes += got;
        const BYTE* text = raw;
        const DWORD length = stripNul(raw, got, chunk, text);
        if (m_pTerminal)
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

// The control takes the chunk as a zero-terminated text; the copy's storage is kept, so a pass
// allocates nothing once the first full chunk has been written.
void CServerEngineWnd::writeToTerminal(const BYTE* text, DWORD length)
{
    m_terminalText.assign(reinterpret_cast<const char*>(text), length);
    m_pTerminal->SetWriteData(m_terminalText.c_str());
}

// Reads the `waiting` bytes and, with several clients, goes on reading while the driver holds more
// and the read buffer has room, so that one chunk takes up to 10000 bytes. A pty's queue
// holds at most 4095 bytes, and each chunk costs every client one send whatever its size: on a
// busy line gathering cuts the sends per byte by more than half. Its price is that the next query
// waits for the driver to refill its queue (about 25 us on a pty), which otherwise happens while
// the chunk is being sent; with fewer than kGatherClients clients that wait costs more than the
// sends it saves. Nothing waits for bytes that are not on their way, so a quiet line's byte goes
// out at once. A failure after some bytes were read is handed back in `failure`, so those bytes
// still reach the clients first.
UINT CServerEngineWnd::readBurst(BYTE* raw, DWORD waiting, std::exception_ptr& failure)
{
    UINT got = m_pPortFile->Read(raw, std::min<DWORD>(waiting, kTransferBufferSize));
    if (m_clients.size() < kGatherClients)
        return got;
    try {
        for (UINT last = got; last > 0 && got < kTransferBufferSize; got += last) {
            waiting = m_pPortFile->BytesWaiting();
            const DWORD room = kTransferBufferSize - got;
            last = waiting == 0 ? 0 : m_pPortFile->Read(raw + got, std::min(waiting, room));
        }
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
