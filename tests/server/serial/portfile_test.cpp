// The port file on a real pseudo-terminal linked as COM1: line settings, 0x00 kept, time-outs,
// bytes waiting, write, purges, exclusive use, and a hang-up as the device I/O error.
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialcommexception.h"
#include "server/serial/serialportfile.h"
#include "tests/support/support.h"

#include <asm/termbits.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>

namespace {

using tidewire::test::Pty;
using tidewire::test::TempPrefix;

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

// Small writes fill what the pty buffers while nobody reads; the one that finds no room left
// runs into its time-out (1 ms per byte plus the 20 ms constant).
TEST_F(PortFile, WriteThatTimesOutRaisesCodeZeroNamingTheFailure)
{
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(quickConfig()));
    const std::string chunk(64, 'x');
    std::size_t written = 0;
    try {
        for (; written < (16u << 20); written += chunk.size())
            port.Write(chunk.data(), static_cast<UINT>(chunk.size()));
        FAIL() << "the pty took 16 MiB without a reader";
    } catch (const COXSerialCommException& e) {
        EXPECT_EQ(0, e.m_nSerialCode);
        EXPECT_TRUE(e.errorText().startsWith("COM1:\nWriting to the port timed out after "))
            << e.errorText().toStdString();
        EXPECT_TRUE(e.errorText().endsWith(" of 64 bytes.")) << e.errorText().toStdString();
    }
    EXPECT_GT(written, 0u);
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
    EXPECT_FALSE(quickConfig().IsPortAvailable());
    EXPECT_TRUE(quickConfig().IsPortAvailable(&first));  // the holder's own port is not refused
    first.Close();
    EXPECT_TRUE(quickConfig().IsPortAvailable());
    COXSerialCommException ok(7, "stale");
    EXPECT_TRUE(second.Open(quickConfig(), &ok));
    EXPECT_EQ(0, ok.m_nSerialCode);
    EXPECT_EQ("COM1", ok.m_strFileName);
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

// The line settings as the driver holds them afterwards. A pty forces CS8 and no PARENB on
// whatever it is told, so those two are not looked at here.
TEST_F(PortFile, LineSettingsReachTheDriver)
{
    const struct {
        DWORD baud;
        BYTE dataBits, parity, stopBits;
        DWORD flow;
        tcflag_t cflagSet, cflagClear, iflagSet, iflagClear;
    } cases[] = {
        {9600, 8, 0, 0, 0, CS8, PARENB | CSTOPB | CRTSCTS, INPCK, IXON | IXOFF | ISTRIP | PARMRK | IGNPAR},
        {19200, 7, 1, 2, 1, CS7 | PARENB | PARODD | CSTOPB | CRTSCTS, CMSPAR, 0, IXON | IXOFF},
        {57600, 6, 2, 1, 2, CS6 | PARENB | CSTOPB, PARODD | CMSPAR | CRTSCTS, IXON | IXOFF, 0},
        {256000, 5, 3, 0, 0, CS5 | PARENB | PARODD | CMSPAR, CSTOPB, 0, 0},
        {128000, 8, 4, 0, 0, CS8 | PARENB | CMSPAR, PARODD, 0, 0},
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
        EXPECT_EQ(static_cast<tcflag_t>(BOTHER), tio.c_cflag & CBAUD);
        const tcflag_t ptyForced = CSIZE | PARENB;
        EXPECT_EQ(c.cflagSet & ~ptyForced, tio.c_cflag & c.cflagSet & ~ptyForced) << c.baud;
        EXPECT_EQ(0u, tio.c_cflag & c.cflagClear) << c.baud;
        EXPECT_EQ(c.iflagSet, tio.c_iflag & c.iflagSet) << c.baud;
        EXPECT_EQ(0u, tio.c_iflag & c.iflagClear) << c.baud;
        EXPECT_EQ(0u, tio.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(0u, tio.c_oflag & OPOST);
    }
}

TEST_F(PortFile, RefusedLineSettingsLeaveThePortOpenAsItWas)
{
    COXSerialCommConfig config = quickConfig();
    config.m_nBaudRate = 4800;
    CSerialPortFile port;
    ASSERT_TRUE(port.Open(config));
    port.Close();
    config.m_nBaudRate = 19200;
    config.m_nDataBits = 4;  // no such size on Linux
    ASSERT_TRUE(port.Open(config));
    struct termios2 tio {};
    ASSERT_EQ(0, ::ioctl(port.pollHandle(), TCGETS2, &tio));
    EXPECT_EQ(4800u, tio.c_ospeed);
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
