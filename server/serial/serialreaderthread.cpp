// The reader thread's loop, and the owner that starts it and stops it without deadlock.
#include "server/serial/serialreaderthread.h"

#include "platform/base/event.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/sentcalls.h"
#include "server/serial/serialcommexception.h"
#include "server/serial/serialportfile.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// On a busy line, waits out the gather window after the last pass, looking at the queue every
// millisecond so that a filling queue goes at once. False when the stop came meanwhile.
bool gather(const SerialReaderParams& block, Clock::time_point lastPass, DWORD waiting)
{
    const unsigned micros = block.m_pGatherMicros ? block.m_pGatherMicros->load(std::memory_order_relaxed) : 0;
    const Clock::time_point until = lastPass + std::chrono::microseconds(micros);
    for (Clock::time_point now = Clock::now(); now < until && waiting < kGatherBytes; now = Clock::now()) {
        const Clock::duration slice = std::min<Clock::duration>(until - now, std::chrono::milliseconds(1));
        if (tidewire::waitForEvent(block.m_hStopEvent, slice))
            return false;
        waiting = block.m_pPortFile->BytesWaiting();
    }
    return true;
}

// The error box, shown on the GUI thread while this thread waits. The box flag is down again on
// the GUI thread as soon as the box closes, so a stop that comes then waits for the reader again.
void showError(const SerialReaderParams& block, const COXSerialCommException& e)
{
    std::atomic<bool> unused {false};
    std::atomic<bool>& inBox = block.m_pInBox ? *block.m_pInBox : unused;
    inBox.store(true);
    QCoreApplication* gui = QCoreApplication::instance();
    const auto show = [&]() -> LRESULT {
        const int answer = e.ReportError(MB_OK | MB_ICONERROR);
        inBox.store(false);
        return answer;
    };
    if (gui)
        tidewire::sendCall(gui, show, IDOK);
    else
        show();
    inBox.store(false);  // also when the call went unanswered
}

// What one look at a readable port came to.
enum class Look { HandedOver, NothingWaiting, ErrorShown };

// One pass of the reader: hand an arrival over (gathered), or show the serial error it raised.
Look handOver(const SerialReaderParams& block, Clock::time_point& lastPass)
{
    try {
        const DWORD waiting = block.m_pPortFile->BytesWaiting();
        if (waiting == 0)
            return Look::NothingWaiting;
        if (!gather(block, lastPass, waiting))
            return Look::HandedOver;  // the stop came: the loop sees it next
        SendMessage(block.m_hWnd, block.m_nMessage, 0, 0);
        lastPass = Clock::now();
    } catch (const COXSerialCommException& e) {
        showError(block, e);
        return Look::ErrorShown;
    }
    return Look::HandedOver;
}

}  // namespace

int SerialReaderThread(SerialReaderParams* params)
{
    if (!params || !params->m_pPortFile) {
        delete params;
        return -1;
    }
    const std::unique_ptr<SerialReaderParams> block(params);
    const int port = block->m_pPortFile->pollHandle();
    bool portGone = port < 0;
    Clock::time_point lastPass;  // long ago: the line starts quiet
    for (;;) {
        pollfd fds[2] = {{block->m_hStopEvent, POLLIN, 0}, {portGone ? -1 : port, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // The stop comes first: after it the port may be closed, or reopened for another reader.
        if (fds[0].revents != 0) {
            tidewire::takeEvent(block->m_hStopEvent);
            return 0;
        }
        const short seen = fds[1].revents;
        if (seen & POLLNVAL) {
            portGone = true;
            continue;
        }
        if (seen == 0)
            continue;
        const Look look = handOver(*block, lastPass);
        if (look == Look::HandedOver)
            continue;
        // A box may have been up for long: a stop that came meanwhile ends the reader before it
        // looks at the port again, which may be another reader's by now.
        if (look == Look::ErrorShown && tidewire::takeEvent(block->m_hStopEvent))
            return 0;
        // A hung-up line stays readable for ever with nothing to read; it was reported once,
        // now only the stop counts.
        if (block->m_pPortFile->IsHungUp())
            portGone = true;
    }
}

struct SerialReader::Shared {
    tidewire::Event stopEvent;
    std::atomic<bool> finished {true};
    std::atomic<bool> inBox {false};
};

SerialReader::SerialReader() : m_shared(std::make_shared<Shared>())
{
}

SerialReader::~SerialReader()
{
    stop();
    if (!m_thread.joinable())
        return;
    // Still blocked in its error box: it holds the shared stop event and ends by itself,
    // without touching the port again.
    if (m_shared->finished.load())
        m_thread.join();
    else
        m_thread.detach();
}

int SerialReader::stopEvent() const
{
    return m_shared->stopEvent.handle();
}

bool SerialReader::start(SerialReaderParams* params)
{
    std::unique_ptr<SerialReaderParams> block(params);
    if (!block)
        return false;
    if (m_thread.joinable()) {
        if (m_shared->finished.load()) {
            m_thread.join();
        } else if (m_stopped && m_shared->inBox.load()) {
            // Stopped, and waiting for its box: it ends by itself with its own stop event, and the
            // next reader gets a new one.
            m_thread.detach();
            m_shared = std::make_shared<Shared>();
        } else {
            return false;  // never two
        }
    }
    if (!m_shared->stopEvent.valid())
        return false;
    m_shared->stopEvent.take();  // a stop meant for a reader that had already ended
    m_shared->finished.store(false);
    m_stopped = false;
    block->m_hStopEvent = m_shared->stopEvent.handle();
    block->m_pInBox = &m_shared->inBox;
    try {
        m_thread = std::thread([shared = m_shared, raw = block.get()] {
            SerialReaderThread(raw);
            shared->finished.store(true);
        });
    } catch (const std::system_error&) {
        m_shared->finished.store(true);
        return false;
    }
    block.release();  // the thread owns it now
    return true;
}

bool SerialReader::stop(int timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    m_shared->stopEvent.set();
    m_stopped = true;
    const bool ended = waitServicingSentMessages(
        [this] { return m_shared->finished.load() || m_shared->inBox.load(); }, timeoutMs);
    if (!ended || !m_shared->finished.load())
        return false;
    m_thread.join();
    return true;
}

bool SerialReader::running() const
{
    return m_thread.joinable() && !m_shared->finished.load();
}
