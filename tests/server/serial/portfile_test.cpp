// The port file on a real pseudo-terminal linked as COM1: line settings, 0x00 kept, time-outs,
// bytes waiting, write, purges, exclusive use, and a hang-up as the device I/O error.
#include "server/serial/portwritequeue.h"
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialcommexception.h"
#include "server/serial/serialportfile.h"
#include "tests/server/serial/breakrecorder.h"
#include "tests/support/support.h"

#include <asm/termbits.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <QCoreApplication>
#include <fstream>
#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tidewire::test::Pty;
using tidewire::test::TempPrefix;
using serialtest::BreakRecorder;

// Waits until the port holds at least `count` bytes; returns how many it holds.
DWORD waitForBytes(CSerialPortFile& port, DWORD count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    DWORD waiting = port.BytesWaiting();
    while (waiting < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p {port.pollHandle(), POLLIN, 0};
        ::poll(&p, 1, 10);
        waiting = port.BytesWaiting();
    }
    return waiting;
}

class PortFile : public ::testing::Test {
protected:
    PortFile() { pty.linkAs("COM1"); }

    COXSerialCommConfig quickConfig() const
    {
        COXSerialCommConfig config;
        config.m_nReadTimeout = 20;
        config.m_nWriteTimeout = 20;
        return config;
    }

    TempPrefix prefix;
    Pty pty;
};

TEST_F(PortFile, KeepsZeroBytesAndCountsWhatWaits)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    EXPECT_EQ("COM1", port.GetFileName());
    EXPECT_EQ(0u, port.BytesWaiting());
    pty.deviceWrite(std::string("A\0B\0\0C", 6));
    ASSERT_EQ(6u, waitForBytes(port, 6));
    char buffer[16] = {};
    ASSERT_EQ(6u, port.Read(buffer, 6));
    EXPECT_EQ(std::string("A\0B\0\0C", 6), std::string(buffer, 6));
    EXPECT_EQ(0u, port.BytesWaiting());
}

TEST_F(PortFile, ReadReturnsWhatArrivedWhenTheTimeOutsExpire)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    char buffer[64];
    EXPECT_EQ(0u, port.Read(buffer, sizeof buffer));  // nothing came within the total time-out
    pty.deviceWrite("xyz");
    ASSERT_EQ(3u, waitForBytes(port, 3));
    EXPECT_EQ(3u, port.Read(buffer, sizeof buffer));  // the interval time-out ends it
    EXPECT_EQ("xyz", std::string(buffer, 3));
}

TEST_F(PortFile, WriteReachesTheDeviceUnchanged)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    const std::string bytes("\x17hello\0\r\n\xff", 10);
    port.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_EQ(bytes, pty.deviceRead(bytes.size()));
}

// Runs the event loop until done() or a generous bound.
bool runEventsUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

const std::string kChunk(64, 'x');

void writeChunk(CSerialPortFile& port)
{
    port.Write(kChunk.data(), static_cast<UINT>(kChunk.size()));
}

// A device that holds the line off (XOFF here) never holds a writer up: what it doesn't take is
// queued, and what it hasn't taken within the write time-out (1 ms per byte plus 20 ms here) is
// dropped and reported, once for the whole episode however many writes it drops. Once the
// device has taken bytes again, the next stall is news again.
TEST_F(PortFile, WritesNeverWaitAndWhatTimesOutIsReportedOncePerEpisode)
{
    COXSerialCommConfig config = quickConfig();
    config.m_nFlowControl = 2;  // XON/XOFF
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(config));
    std::vector<QString> reports;
    port.SetWriteFailureHandler([&](const COXSerialCommException& e) {
        EXPECT_EQ(0, e.m_nSerialCode);
        reports.push_back(e.errorText());
    });
    // Once the device's XOFF has reached the line, a write has to wait, and it stays so.
    const auto holdOff = [&] {
        pty.deviceWrite("\x13");
        return runEventsUntil([&] {
            if (port.WritesQueued() == 0)
                port.Write("probe", 5);
            return port.WritesQueued() > 0;
        });
    };
    ASSERT_TRUE(holdOff());
    ASSERT_TRUE(runEventsUntil([&] { return port.WritesQueued() == 0 && !reports.empty(); }));
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("COM1:\nWriting to the port timed out after 0 of 5 bytes.", reports[0]);

    for (int i = 0; i < 50; ++i)
        port.Write("typed", 5);  // all queued at once, none of them waits
    EXPECT_EQ(250u, port.WritesQueued());
    ASSERT_TRUE(runEventsUntil([&] { return port.WritesQueued() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(1u, reports.size());  // 50 more drops, the same episode

    pty.deviceWrite("\x11");  // XON: the device takes bytes again
    std::string got;
    ASSERT_TRUE(runEventsUntil([&] {
        if (port.WritesQueued() == 0)
            port.Write("fresh", 5);
        got += pty.deviceRead(4096, 10);
        return got.size() >= 5 && got.compare(got.size() - 5, 5, "fresh") == 0;
    }));
    ASSERT_TRUE(holdOff());
    ASSERT_TRUE(runEventsUntil([&] { return reports.size() == 2; }));
}

// What the queue can't hold any more is dropped at once and reported; queued bytes go out whole
// and in order when the device reads again, and once it has taken everything the next drop is
// news again. The time-out is long enough never to matter here.
TEST_F(PortFile, AFullQueueDropsAtOnceAndQueuedBytesGoOutWhenTheDeviceReadsAgain)
{
    COXSerialCommConfig config = quickConfig();
    config.m_nWriteTimeout = 60000;
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(config));
    std::vector<QString> reports;
    port.SetWriteFailureHandler([&](const COXSerialCommException& e) { reports.push_back(e.errorText()); });
    // Writes until one is refused: without events nothing drains, so a write behind a queue
    // either joins it whole or is dropped.
    const auto fillUntilRefused = [&] {
        std::size_t accepted = 0;
        for (std::size_t tries = 0; tries < 1000000; ++tries) {
            const std::size_t before = port.WritesQueued();
            writeChunk(port);
            if (before > 0 && port.WritesQueued() == before)
                return accepted;
            accepted += kChunk.size();
        }
        return accepted;
    };
    const std::size_t accepted = fillUntilRefused();
    ASSERT_TRUE(runEventsUntil([&] { return reports.size() == 1; }));
    EXPECT_EQ("COM1:\nThe device takes no more: 64 bytes written to the port were dropped.", reports[0]);

    std::string got = pty.deviceRead(4096, 20000);  // room for a last write
    ASSERT_TRUE(runEventsUntil([&] { return port.WritesQueued() + 64 < PortWriteQueue::kCapacity; }));
    port.Write("END", 3);
    ASSERT_TRUE(runEventsUntil([&] {
        got += pty.deviceRead(accepted + 3 - got.size(), 10);
        return got.size() == accepted + 3;
    }));
    EXPECT_TRUE(got == std::string(accepted, 'x') + "END");
    EXPECT_EQ(0u, port.WritesQueued());

    fillUntilRefused();
    ASSERT_TRUE(runEventsUntil([&] { return reports.size() == 2; }));
}

TEST_F(PortFile, PurgeReceiveDiscardsWhatWaits)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    pty.deviceWrite("discard me");
    ASSERT_EQ(10u, waitForBytes(port, 10));
    port.PurgeReceive();
    EXPECT_EQ(0u, port.BytesWaiting());
    pty.deviceWrite("kept");
    ASSERT_EQ(4u, waitForBytes(port, 4));
    char buffer[8];
    EXPECT_EQ(4u, port.Read(buffer, 4));
    EXPECT_EQ("kept", std::string(buffer, 4));
}

TEST_F(PortFile, SecondOpenIsRefusedWithCodeOneAndThePortName)
{
    CSerialPortFile first;
    ASSERT_TRUE(first.Open(quickConfig()));
    CSerialPortFile second;
    COXSerialCommException e(7, "stale");
    EXPECT_FALSE(second.Open(quickConfig(), &e));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(1, e.m_nSerialCode);
    EXPECT_TRUE(e.errorText().startsWith(
        "COM1:\nThe selected COM port is either not supported\nor is being used by another"));
    EXPECT_EQ("COM1 -> " + pty.slavePath() + ": Device or resource busy (another program holds the port)",
              e.m_strDetail.toStdString());
    EXPECT_FALSE(CSerialPortFile().IsPortAvailable(quickConfig()));
    EXPECT_TRUE(first.IsPortAvailable(quickConfig()));  // the holder's own port is not refused
    first.Close();
    EXPECT_TRUE(CSerialPortFile().IsPortAvailable(quickConfig()));
    COXSerialCommException ok(7, "stale");
    EXPECT_TRUE(second.Open(quickConfig(), &ok));
    EXPECT_EQ(0, ok.m_nSerialCode);
    EXPECT_EQ("COM1", ok.m_strFileName);
    EXPECT_TRUE(ok.m_strDetail.isEmpty());
}

// An open that fails keeps the specified text and says where and why in its detail; the device
// is opened once, so the detail is the reason of that very open.
TEST_F(PortFile, OpenFailuresNameTheDeviceAndTheSystemsReason)
{
    const std::string plainFile = prefix.file("not-a-tty");
    { std::ofstream(plainFile) << "x"; }
    std::filesystem::create_symlink(prefix.file("nowhere"), prefix.file("ports/COM5"));
    std::filesystem::create_symlink(plainFile, prefix.file("ports/COM6"));
    const struct {
        BYTE index;
        std::string detail;
    } cases[] = {
        {4, "COM5 -> " + prefix.file("nowhere") + ": No such file or directory"},
        {5, "COM6 -> " + plainFile + ": Inappropriate ioctl for device (not a serial device)"},
        {6, "COM7 -> /dev/ttyS6: "},  // no link: the platform's own device, whatever it says
    };
    for (const auto& c : cases) {
        COXSerialCommConfig config = quickConfig();
        config.m_nPortIndex = c.index;
        CSerialPortFile port;
        COXSerialCommException e;
        EXPECT_FALSE(port.Open(config, &e));
        EXPECT_EQ(1, e.m_nSerialCode);
        EXPECT_EQ(config.PortName(), e.m_strFileName);
        EXPECT_TRUE(e.errorText().startsWith(config.PortName() + ":\nThe selected COM port is either"));
        EXPECT_EQ(0u, e.m_strDetail.toStdString().rfind(c.detail, 0)) << e.m_strDetail.toStdString();
    }
}

// Without the right to open the device the detail names the usual cause. Root opens any device,
// so a root test opens it as nobody for the moment.
TEST_F(PortFile, PermissionDeniedAsksAboutTheDialoutGroup)
{
    ASSERT_EQ(0, ::chmod(pty.slavePath().c_str(), 0));
    ::chmod(prefix.path().c_str(), 0755);  // the link itself stays reachable
    ::chmod(prefix.file("ports").c_str(), 0755);
    const uid_t self = ::geteuid();
    if (self == 0) {
        ASSERT_EQ(0, ::seteuid(65534));
    }
    CSerialPortFile port;
    COXSerialCommException e;
    const bool opened = port.Open(quickConfig(), &e);
    if (self == 0) {
        ASSERT_EQ(0, ::seteuid(0));
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ("COM1 -> " + pty.slavePath() + ": Permission denied (is the user in the dialout group?)",
              e.m_strDetail.toStdString());
}

TEST_F(PortFile, PortWithoutADeviceIsRefused)
{
    COXSerialCommConfig config = quickConfig();
    config.m_nPortIndex = 4;
    std::filesystem::create_symlink(prefix.file("nowhere"), prefix.file("ports/COM5"));
    CSerialPortFile port;
    COXSerialCommException e;
    EXPECT_FALSE(port.Open(config, &e));
    EXPECT_EQ(1, e.m_nSerialCode);
    EXPECT_EQ("COM5", e.m_strFileName);
}

TEST_F(PortFile, ClosedPortDoesNothing)
{
    CSerialPortFile port;
    char buffer[4];
    EXPECT_EQ(0u, port.Read(buffer, sizeof buffer));
    EXPECT_EQ(0u, port.BytesWaiting());
    port.Write("abc", 3);
    port.PurgeReceive();
    port.SetDtr(true);
    DWORD mask = 0;
    EXPECT_FALSE(port.GetEventMask(mask));
    EXPECT_FALSE(port.SetEventMask(EV_RXCHAR));
    EXPECT_EQ(-1, port.pollHandle());
}

TEST_F(PortFile, EventMaskAndModemLinesOnAPty)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    DWORD mask = 99;
    ASSERT_TRUE(port.GetEventMask(mask));
    EXPECT_EQ(0u, mask);
    ASSERT_TRUE(port.SetEventMask(mask | EV_RXCHAR));
    ASSERT_TRUE(port.GetEventMask(mask));
    EXPECT_EQ(EV_RXCHAR, mask);
    // A pty has no modem lines: raising and lowering them is ignored, the port stays usable.
    port.SetDtr(true);
    port.SetRts(true);
    port.SetDtr(false);
    port.SetRts(false);
    port.Write("ok", 2);
    EXPECT_EQ("ok", pty.deviceRead(2));
}

TEST_F(PortFile, HangUpIsTheDeviceIoErrorOnce)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    pty.hangUp();
    try {
        port.BytesWaiting();
        FAIL() << "a hang-up should raise the I/O error";
    } catch (const COXSerialCommException& e) {
        EXPECT_EQ(13, e.m_nSerialCode);
        EXPECT_EQ("COM1:\nI/O Error !", e.errorText());
    }
    EXPECT_EQ(0u, port.BytesWaiting());  // reported once; the line stays quiet
    char buffer[4];
    try {
        port.Read(buffer, sizeof buffer);
        FAIL() << "reading a hung-up line should fail";
    } catch (const COXSerialCommException& e) {
        EXPECT_EQ(0, e.m_nSerialCode);
        EXPECT_TRUE(e.errorText().startsWith("COM1:\nReading from the port failed")) << e.errorText().toStdString();
    }
}

TEST_F(PortFile, WriteToAHungUpLineRaisesTheIoError)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    pty.hangUp();
    try {
        port.Write("x", 1);
        FAIL() << "writing a hung-up line should fail";
    } catch (const COXSerialCommException& e) {
        EXPECT_EQ(13, e.m_nSerialCode);
    }
}

// The line settings as the driver holds them afterwards: a rate with a standard code is set by
// it (so that every tool shows the rate), any other through BOTHER. A pty forces CS8 and no PARENB
// on whatever it is told, so those two are not looked at here, and are what it refuses.
TEST_F(PortFile, LineSettingsReachTheDriver)
{
    using namespace tidewire;
    const unsigned sizeAndParity = lineDataBits | lineParity;
    const struct {
        DWORD baud;
        BYTE dataBits, parity, stopBits;
        DWORD flow;
        tcflag_t code, cflagSet, cflagClear, iflagSet, iflagClear;
        unsigned refused;
    } cases[] = {
        {9600, 8, 0, 0, 0, B9600, CS8, PARENB | CSTOPB | CRTSCTS, INPCK, IXON | IXOFF | ISTRIP | PARMRK | IGNPAR, 0},
        {19200, 7, 1, 2, 1, B19200, CS7 | PARENB | PARODD | CSTOPB | CRTSCTS, CMSPAR, 0, IXON | IXOFF, sizeAndParity},
        {57600, 6, 2, 1, 2, B57600, CS6 | PARENB | CSTOPB, PARODD | CMSPAR | CRTSCTS, IXON | IXOFF, 0, sizeAndParity},
        {256000, 5, 3, 0, 0, BOTHER, CS5 | PARENB | PARODD | CMSPAR, CSTOPB, 0, 0, sizeAndParity},
        {128000, 8, 4, 0, 0, BOTHER, CS8 | PARENB | CMSPAR, PARODD, 0, 0, lineParity},
        {115200, 8, 0, 2, 0, B115200, CS8 | CSTOPB, PARENB, 0, 0, 0},
        {14400, 8, 0, 0, 0, BOTHER, CS8, CSTOPB, 0, 0, 0},
        {921600, 8, 0, 0, 1, B921600, CS8 | CRTSCTS, CSTOPB, 0, IXON | IXOFF, 0},
    };
    for (const auto& c : cases) {
        COXSerialCommConfig config = quickConfig();
        config.m_nBaudRate = c.baud;
        config.m_nDataBits = c.dataBits;
        config.m_nParity = c.parity;
        config.m_nStopBits = c.stopBits;
        config.m_nFlowControl = c.flow;
        CSerialPortFile port;
        ASSERT_TRUE(port.Open(config));
        struct termios2 tio {};
        ASSERT_EQ(0, ::ioctl(port.pollHandle(), TCGETS2, &tio));
        EXPECT_EQ(c.baud, tio.c_ospeed);
        EXPECT_EQ(c.baud, tio.c_ispeed);
        EXPECT_EQ(c.code, tio.c_cflag & CBAUD) << c.baud;
        EXPECT_EQ(0u, tio.c_cflag & (CBAUD << IBSHIFT)) << c.baud;  // input speed as output
        EXPECT_EQ(c.refused, port.RefusedSettings()) << c.baud;
        const tcflag_t ptyForced = CSIZE | PARENB;
        EXPECT_EQ(c.cflagSet & ~ptyForced, tio.c_cflag & c.cflagSet & ~ptyForced) << c.baud;
        EXPECT_EQ(0u, tio.c_cflag & c.cflagClear) << c.baud;
        EXPECT_EQ(c.iflagSet, tio.c_iflag & c.iflagSet) << c.baud;
        EXPECT_EQ(0u, tio.c_iflag & c.iflagClear) << c.baud;
        EXPECT_EQ(0u, tio.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(0u, tio.c_oflag & OPOST);
    }
}

// A setting the line can't take keeps the line's value; the others are applied all the same.
TEST_F(PortFile, ARefusedSettingLeavesTheOthersApplied)
{
    COXSerialCommConfig config = quickConfig();
    config.m_nBaudRate = 256000;
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(config));
    EXPECT_EQ(0u, port.RefusedSettings());
    port.Close();
    config.m_nBaudRate = 9600;
    config.m_nDataBits = 4;  // no such size on Linux
    config.m_nStopBits = 2;
    config.m_nFlowControl = 2;
    ASSERT_TRUE(port.Open(config));
    EXPECT_EQ(static_cast<unsigned>(tidewire::lineDataBits), port.RefusedSettings());
    struct termios2 tio {};
    ASSERT_EQ(0, ::ioctl(port.pollHandle(), TCGETS2, &tio));
    EXPECT_EQ(9600u, tio.c_ospeed);
    EXPECT_EQ(static_cast<tcflag_t>(B9600), tio.c_cflag & CBAUD);
    EXPECT_EQ(static_cast<tcflag_t>(CS8), tio.c_cflag & CSIZE);
    EXPECT_EQ(static_cast<tcflag_t>(CSTOPB), tio.c_cflag & CSTOPB);
    EXPECT_EQ(static_cast<tcflag_t>(IXON | IXOFF), tio.c_iflag & (IXON | IXOFF));
}

TEST_F(PortFile, HandshakesWithoutALinuxSettingAreRecorded)
{
    COXSerialCommConfig config = quickConfig();
    config.m_nFlowControl = 2;
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(config));
    EXPECT_EQ(1u, port.driverSettings().xonLimit);
    EXPECT_EQ(2048u, port.driverSettings().xoffLimit);
    EXPECT_FALSE(port.driverSettings().dtrHandshake);
    config.m_nFlowControl = 1;
    config.m_nReceiveQueueSize = 1000;
    ASSERT_TRUE(port.Open(config));
    EXPECT_TRUE(port.driverSettings().dsrOutputFlow);
    EXPECT_TRUE(port.driverSettings().dtrHandshake);
    EXPECT_EQ(500u, port.driverSettings().xoffLimit);
}

}  // namespace

TEST_F(PortFile, SendBreakHoldsTheLineAQuarterSecondWithoutWaiting)
{
    BreakRecorder recorder;
    CSerialPortFile port;
    EXPECT_FALSE(port.SendBreak());  // closed: nothing to break
    EXPECT_TRUE(BreakRecorder::calls().empty());
    ASSERT_TRUE(port.Open(quickConfig()));
    const int fd = port.pollHandle();

    ASSERT_TRUE(port.SendBreak());
    EXPECT_TRUE(port.IsBreakOn());
    EXPECT_TRUE(port.SendBreak());  // a break already on is not started again
    port.Write("go", 2);            // nothing waits for the break
    EXPECT_EQ("go", pty.deviceRead(2));
    ASSERT_TRUE(runEventsUntil([&] { return !port.IsBreakOn(); }));
    const auto& calls = BreakRecorder::calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(fd, calls[0].fd);
    EXPECT_TRUE(calls[0].on);
    EXPECT_EQ(fd, calls[1].fd);
    EXPECT_FALSE(calls[1].on);
    // The timer counts whole milliseconds; a busy machine only makes the break longer.
    EXPECT_GE(calls[1].at - calls[0].at, std::chrono::milliseconds(CSerialPortFile::kBreakMs - 1));
}

TEST_F(PortFile, AnOpenEndedBreakLastsUntilEndedOrClosed)
{
    BreakRecorder recorder;
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    ASSERT_TRUE(port.SetBreak(true));
    ASSERT_TRUE(port.SetBreak(false));
    ASSERT_TRUE(port.SendBreak());
    ASSERT_TRUE(port.SetBreak(false));  // ends the timed break early; its timer ends nothing more
    ASSERT_TRUE(port.SetBreak(true));
    port.Close();
    EXPECT_FALSE(port.IsBreakOn());
    QCoreApplication::processEvents();
    std::vector<bool> states;
    for (const auto& call : BreakRecorder::calls())
        states.push_back(call.on);
    EXPECT_EQ((std::vector<bool> {true, false, true, false, true, false}), states);
}
