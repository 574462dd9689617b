// The engine window in this process, inside a real main frame, with a pty as COM1 and loopback
// clients: what a serial pass that fails leaves behind, and settings the device refuses.
#include "server/serial/serialcommexception.h"
#include "server/serverenginewnd.h"
#include "tests/server/serial/serialtestkit.h"
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tidewire::test::Client;
using tidewire::test::Pty;
using tidewire::test::TempPrefix;

// The engine, with a hook that runs after a given chunk has been offered to the clients.
class HookedEngine : public CServerEngineWnd {
public:
    using CServerEngineWnd::CServerEngineWnd;
    void DeliverChunk(const BYTE* chunk, DWORD length) override
    {
        CServerEngineWnd::DeliverChunk(chunk, length);
        if (const auto hook = std::exchange(m_afterChunk, nullptr))
            hook();
    }
    std::function<void()> m_afterChunk;  // runs once
};

// Runs the event loop until done() or a generous bound.
bool runEventsUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class Engine : public ::testing::Test {
protected:
    Engine()
    {
        // The settings file goes into the test's own folder, not beside this shared test program.
        setenv("TIDEWIRE_TEST_MODULE_FOLDER", prefix.path().c_str(), 1);
        tidewire::test::bringLoopbackUp();
        com1.linkAs("COM1");
        frame.setCentralWidget(view);
        frame.statusBar();  // a frame's status bar exists before its windows speak to it
        engine = std::make_unique<HookedEngine>(view, nullptr);
        EXPECT_TRUE(engine->Create(view, QStringLiteral("Brackenford VT100 server"), 61447, false));
    }
    ~Engine() override
    {
        engine->DestroyWindow();
        engine.reset();
    }

    // Boxes shown since the recorder started whose text begins with `start`.
    static std::size_t boxesStartingWith(const serialtest::BoxRecorder& boxes, const QString& start)
    {
        std::size_t n = 0;
        for (const auto& box : boxes.boxes())
            n += box.text.startsWith(start) ? 1 : 0;
        return n;
    }

    serialtest::BoxRecorder anyBox;  // the settings file's own boxes, whatever it holds
    TempPrefix prefix;
    Pty com1;
    QMainWindow frame;
    CWnd* view = new CWnd;  // the frame's
    std::unique_ptr<HookedEngine> engine;
};

// A pass that overflows a client and then fails (the device hangs up) still closes that client:
// no later pass would, and its queued bytes would be flushed for ever.
TEST_F(Engine, APassThatFailsStillClosesTheClientsItOverflowed)
{
    ASSERT_TRUE(engine->Start());
    Client stalled(true, 20000, 4096);  // never reads
    ASSERT_TRUE(runEventsUntil([&] { return engine->GetClientList().size() == 1; }));
    // From here the test runs the passes itself: no reader thread, the port opened again.
    engine->Stop();
    ASSERT_TRUE(engine->GetPortFile()->Open(*engine->GetPortConfig()));
    CClientSocket* client = engine->GetClientList().front().get();
    const int small = 4096;  // a fixed send buffer: the kernel takes no more later on
    client->SetSockOpt(SO_SNDBUF, &small, sizeof small, SOL_SOCKET);

    // Fill the connection, then queue 8500 bytes behind it: the next 4000 overflow the queue even
    // if the connection takes some more meanwhile.
    const std::string block(500, 'q');
    const auto* bytes = reinterpret_cast<const BYTE*>(block.data());
    for (std::size_t offered = 0; client->GetSendBuffer()->count() <= 8500; offered += block.size()) {
        ASSERT_LT(offered, 64u << 20) << "the connection took 64 MiB without a reader";
        engine->DeliverChunk(bytes, static_cast<DWORD>(block.size()));
    }
    com1.deviceWrite(std::string(4000, 'd'));
    CSerialPortFile& port = *engine->GetPortFile();
    while (port.BytesWaiting() < 4000) {
        pollfd p {port.pollHandle(), POLLIN, 0};
        ::poll(&p, 1, 100);
    }

    engine->m_afterChunk = [&] { com1.hangUp(); };
    try {
        engine->OnSerialData(0, 0);
        ADD_FAILURE() << "the pass should fail with the hang-up";
    } catch (const COXSerialCommException& e) {
        EXPECT_EQ(COXSerialCommException::ioError, e.m_nSerialCode);
    }
    EXPECT_TRUE(engine->GetClientList().empty());
    std::string rest;
    EXPECT_TRUE(stalled.readUntilClosed(rest));
}

// The device takes the rate and refuses 4 data bits: the rate is in use, the refusal is said
// once (status bar and box), and the configuration keeps what the user chose.
TEST_F(Engine, ASettingTheDeviceRefusesIsToldOnceAndTheOthersApply)
{
    COXSerialCommConfig& config = *engine->GetPortConfig();
    config.m_nBaudRate = 19200;
    config.m_nDataBits = 4;
    serialtest::BoxRecorder boxes;
    ASSERT_TRUE(engine->Start());
    const QString told = QStringLiteral("COM1:\nThe device refused these settings: Data Bits 4.\n"
                                        "The other settings are in use.");
    EXPECT_EQ(1u, boxesStartingWith(boxes, told)) << boxes.count();
    EXPECT_EQ("COM1: the device refused Data Bits 4; the other settings are in use.",
              frame.statusBar()->currentMessage());
    EXPECT_EQ(4, config.m_nDataBits);

    frame.statusBar()->clearMessage();
    engine->Stop();
    ASSERT_TRUE(engine->Start());  // the same settings again: nothing new to tell
    EXPECT_EQ(1u, boxesStartingWith(boxes, told));
    EXPECT_TRUE(frame.statusBar()->currentMessage().isEmpty());

    config.m_nParity = 2;  // a pty has no parity either
    engine->Stop();
    ASSERT_TRUE(engine->Start());
    EXPECT_EQ(1u, boxesStartingWith(boxes, "COM1:\nThe device refused these settings: Data Bits 4, Parity Even."));
}

// A port another program listens on: the box keeps its text, and its detail names the port, the
// system's reason and the program that holds it.
TEST_F(Engine, AListenerThatCannotBeHadSaysWhichPortWhyAndWhoHoldsIt)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(CServerEngineWnd::kListenPort);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address))
        << std::strerror(errno);
    ASSERT_EQ(0, ::listen(holder, 1));
    serialtest::BoxRecorder boxes;
    EXPECT_FALSE(engine->Start());
    ::close(holder);
    ASSERT_EQ(1u, boxesStartingWith(boxes, "ERROR: Unable to create listening socket"));
    std::string detail;
    for (const auto& shown : boxes.boxes())
        if (shown.text == QStringLiteral("ERROR: Unable to create listening socket"))
            detail = shown.detail.toStdString();
    EXPECT_EQ(0u, detail.find("TCP port 5023: Address already in use; held by ")) << detail;
    EXPECT_NE(std::string::npos, detail.find("(pid " + std::to_string(::getpid()) + ")")) << detail;
    EXPECT_FALSE(engine->GetPortFile()->IsOpen());
}

}  // namespace
