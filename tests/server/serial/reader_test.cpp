// The reader thread on a real pty and real windows: each arrival handed over with the synchronous
// message and read by the pass on the GUI thread; stop while a hand-over is pending; restart;
// never two readers; a hang-up reported once, without a busy loop. Also run under TSan.
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialportfile.h"
#include "platform/framework/sentcalls.h"
#include "server/serial/serialreaderthread.h"
#include "tests/server/serial/serialtestkit.h"
#include "tests/support/support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

// The engine window's part: a serial pass that reads what waits, on the GUI thread.
class PassWindow : public CWnd {
public:
    explicit PassWindow(CSerialPortFile& port) : m_port(port)
    {
        bindMessage(message(), [this](WPARAM, LPARAM) -> LRESULT { return pass(); });
    }

    static UINT message() { return RegisterWindowMessageA("Brackenford Serial port received data"); }

    LRESULT pass()
    {
        EXPECT_EQ(QCoreApplication::instance()->thread(), QThread::currentThread());
        ++m_passes;
        if (const auto once = std::exchange(m_duringPass, nullptr))
            once();
        char buffer[10000];
        for (DWORD waiting = m_port.BytesWaiting(); waiting > 0; waiting = m_port.BytesWaiting()) {
            const UINT n = m_port.Read(buffer, std::min<DWORD>(waiting, sizeof buffer));
            m_received.append(buffer, n);
        }
        return 0;
    }

    // Holds back the events that carry cross-thread calls here, noting that one came: the call
    // stays queued, so the sender is known to be blocked in its hand-over.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event was posted under the framework's call-queue lock; taking that lock (a send to
        // no receiver does only that) lets ThreadSanitizer see the hand-over Qt makes unseen.
        tidewire::sendCall(nullptr, [] { return LRESULT(0); }, 0);
        if (m_holdCalls && event->type() == QEvent::MetaCall) {
            m_callHeld = true;
            return true;
        }
        return CWnd::eventFilter(watched, event);
    }

    CSerialPortFile& m_port;
    std::string m_received;
    int m_passes = 0;
    std::function<void()> m_duringPass;  // runs in the next pass only
    bool m_holdCalls = false;
    bool m_callHeld = false;
};

class ReaderThread : public ::testing::Test {
protected:
    ReaderThread()
    {
        pty.linkAs("COM1");
        config.m_nReadTimeout = 20;
        EXPECT_TRUE(port.Open(config));
    }

    SerialReaderParams* params()
    {
        return new SerialReaderParams {&port, reader.stopEvent(), PassWindow::message(), &window};
    }

    tidewire::test::TempPrefix prefix;
    tidewire::test::Pty pty;
    COXSerialCommConfig config;
    CSerialPortFile port;
    PassWindow window {port};
    SerialReader reader;
};

TEST_F(ReaderThread, EachArrivalIsHandedToTheGuiThreadAndReadThere)
{
    ASSERT_TRUE(reader.start(params()));
    EXPECT_TRUE(reader.running());
    pty.deviceWrite(std::string("ab\0c", 4));
    ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received.size() == 4; }));
    pty.deviceWrite("more");
    ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received.size() == 8; }));
    EXPECT_EQ(std::string("ab\0cmore", 8), window.m_received);
    EXPECT_TRUE(reader.stop());
    EXPECT_FALSE(reader.running());
}

TEST_F(ReaderThread, StopWhileAHandOverIsPendingRunsThePassAndEnds)
{
    window.installEventFilter(&window);
    window.m_holdCalls = true;
    ASSERT_TRUE(reader.start(params()));
    pty.deviceWrite("pending");
    while (!window.m_callHeld)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(0, window.m_passes);  // the reader is blocked in SendMessage now
    EXPECT_TRUE(reader.stop());
    EXPECT_FALSE(reader.running());
    EXPECT_EQ(1, window.m_passes);
    EXPECT_EQ("pending", window.m_received);
    window.m_holdCalls = false;
}

TEST_F(ReaderThread, RestartsAfterAStopAndHandsOverAgain)
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(reader.start(params()));
        const std::string text = "round " + std::to_string(round);
        pty.deviceWrite(text);
        ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received == text; }));
        window.m_received.clear();
        ASSERT_TRUE(reader.stop());
        ASSERT_TRUE(port.Open(config));  // as the engine's restart does
    }
}

// With a gather window, a quiet line's byte goes over at once; one that follows a pass within the
// window waits for the window, unless the queue fills meanwhile; a stop ends the wait.
TEST_F(ReaderThread, ABusyLineIsGatheredAndAQuietOneIsNot)
{
    std::atomic<unsigned> aMinute {60u * 1000 * 1000};
    SerialReaderParams* block = params();
    block->m_pGatherMicros = &aMinute;
    ASSERT_TRUE(reader.start(block));
    pty.deviceWrite("a");
    ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received == "a"; }));  // a quiet line
    EXPECT_EQ(1, window.m_passes);
    pty.deviceWrite("b");  // right after a pass: held for the minute
    pty.deviceWrite(std::string(2 * kGatherBytes, 'f'));  // unless the queue fills
    ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received.size() >= 1 + kGatherBytes; }));
    EXPECT_EQ(2, window.m_passes);  // "b" went with the queue that filled behind it
    EXPECT_EQ("abf", window.m_received.substr(0, 3));
    EXPECT_TRUE(reader.stop());  // while the rest is held
    EXPECT_FALSE(reader.running());
}

TEST_F(ReaderThread, StartWhileRunningIsRefused)
{
    ASSERT_TRUE(reader.start(params()));
    EXPECT_FALSE(reader.start(params()));  // the block is freed either way
    EXPECT_TRUE(reader.stop());
}

// Stop called inside the pass can't finish (the reader waits for that very pass): it gives up
// after its bound, and no second reader may start until the first has ended.
TEST_F(ReaderThread, NeverTwoReadersAfterAStopThatCouldNotFinish)
{
    bool stoppedInPass = true;
    bool startedInPass = true;
    window.m_duringPass = [&] {
        stoppedInPass = reader.stop(50);
        startedInPass = reader.start(params());
    };
    ASSERT_TRUE(reader.start(params()));
    pty.deviceWrite("x");
    ASSERT_TRUE(serialtest::waitFor([&] { return !reader.running(); }));
    EXPECT_FALSE(stoppedInPass);
    EXPECT_FALSE(startedInPass);
    EXPECT_EQ(1, window.m_passes);
    ASSERT_TRUE(reader.start(params()));
    pty.deviceWrite("y");
    ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received == "xy"; }));
    EXPECT_TRUE(reader.stop());
}

TEST_F(ReaderThread, HangUpIsReportedOnceAndTheReaderThenOnlyWaitsForTheStop)
{
    serialtest::BoxRecorder boxes;
    ASSERT_TRUE(reader.start(params()));
    pty.hangUp();
    ASSERT_TRUE(serialtest::waitFor([&] { return boxes.count() == 1; }));
    // Were the reader spinning on the hung-up line, more boxes or passes would follow.
    serialtest::waitFor([] { return false; }, 200);
    EXPECT_EQ(1u, boxes.count());
    EXPECT_EQ(0, window.m_passes);
    EXPECT_EQ("COM1:\nI/O Error !", boxes.boxes()[0].text);
    EXPECT_EQ(MB_OK | MB_ICONERROR, boxes.boxes()[0].type);
    EXPECT_TRUE(reader.running());
    EXPECT_TRUE(reader.stop());
}

TEST_F(ReaderThread, ErrorBoxIsShownByTheGuiThreadWhileTheReaderWaits)
{
    QThread* shownOn = nullptr;
    auto previous = tidewire::setMessageBoxPresenter([&](const tidewire::MessageBoxRequest&) {
        shownOn = QThread::currentThread();
        return IDOK;
    });
    ASSERT_TRUE(reader.start(params()));
    pty.hangUp();
    ASSERT_TRUE(serialtest::waitFor([&] { return shownOn != nullptr; }));
    EXPECT_EQ(QCoreApplication::instance()->thread(), shownOn);
    EXPECT_TRUE(reader.stop());
    tidewire::setMessageBoxPresenter(previous);
}

// A stopped reader that waits for its error box is not waited for, and the next reader starts on
// the port opened again while that box is still up; the old one ends when it closes, without
// reading the port or showing anything more.
TEST_F(ReaderThread, AStoppedReaderWaitingForItsErrorBoxLetsTheNextOneStart)
{
    tidewire::test::Pty back;
    int boxes = 0;
    bool stoppedAtOnce = false;
    bool startedUnderTheBox = false;
    bool passedUnderTheBox = false;
    auto previous = tidewire::setMessageBoxPresenter([&](const tidewire::MessageBoxRequest&) {
        ++boxes;
        stoppedAtOnce = !reader.stop(60000) && reader.running();
        back.linkAs("COM1");
        startedUnderTheBox = port.Open(config) && reader.start(params());
        back.deviceWrite("new");
        passedUnderTheBox = serialtest::waitFor([&] { return window.m_received == "new"; });
        return IDOK;
    });
    ASSERT_TRUE(reader.start(params()));
    pty.hangUp();
    ASSERT_TRUE(serialtest::waitFor([&] { return boxes == 1; }));
    tidewire::setMessageBoxPresenter(previous);
    EXPECT_TRUE(stoppedAtOnce);
    EXPECT_TRUE(startedUnderTheBox);
    EXPECT_TRUE(passedUnderTheBox);
    back.deviceWrite("more");
    ASSERT_TRUE(serialtest::waitFor([&] { return window.m_received == "newmore"; }));
    EXPECT_EQ(1, boxes);
    EXPECT_TRUE(reader.stop());
}

TEST(ReaderThreadRoutine, MissingBlockOrPortFileEndsAtOnce)
{
    EXPECT_EQ(-1, SerialReaderThread(nullptr));
    EXPECT_EQ(-1, SerialReaderThread(new SerialReaderParams {}));  // deleted by the routine
}

TEST(ReaderThreadRoutine, StopWithoutAReaderIsHarmless)
{
    SerialReader reader;
    EXPECT_GE(reader.stopEvent(), 0);
    EXPECT_FALSE(reader.running());
    EXPECT_TRUE(reader.stop());
    EXPECT_FALSE(reader.start(nullptr));
}

}  // namespace
