// The real BKVT100Serv and its serial port: a setting the device refuses, an open that fails with
// its cause, a device that stops reading while clients type, and the hang-up signal.
#include "tests/server/serverfixture.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

// The 18-byte BKCCfg.dat record of COM1 with these line settings and time-outs.
std::string settingsRecord(unsigned baud, unsigned char dataBits, unsigned writeTimeoutMs = 5000)
{
    const auto word = [](unsigned value) {
        return std::string {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    };
    return std::string(1, '\0') + word(baud) + static_cast<char>(dataBits) + std::string(2, '\0')
        + word(0) + word(4096) + word(4096) + word(2000) + word(writeTimeoutMs) + word(5000);
}

class SerialPort : public ServerTest {};

// 4 data bits, which no Linux line has: the server says so once, runs with the rest, and the
// settings file keeps what the user chose.
TEST_F(SerialPort, ASettingTheDeviceRefusesIsToldAndTheFileKeepsTheChoice)
{
    start("", settingsRecord(19200, 4));
    ASSERT_TRUE(server->waitForOutput(
        "tidewire-box: COM1:\\nThe device refused these settings: Data Bits 4.\\nThe other settings are in use."))
        << server->output();
    auto clients = connect(1);
    com1.deviceWrite("runs");
    EXPECT_EQ("runs", clients[0]->read(4));
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
    EXPECT_EQ(settingsRecord(19200, 4), fileBytes(server->configPath()));
    EXPECT_EQ(1u, occurrences(server->output(), "The device refused these settings"));
}

// A port another program holds: the specified text, and where and why as the box's detail and
// on stderr.
TEST_F(SerialPort, AnOpenThatFailsSaysWhichDeviceAndWhy)
{
    const int holder = ::open(com1.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
    server = std::make_unique<ServerProcess>("cancel");
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Serial Comm Setup cancel")) << server->output();
    const std::string detail =
        "COM1 -> " + com1.slavePath() + ": Device or resource busy (another program holds the port)";
    const std::string output = server->output();
    EXPECT_NE(std::string::npos, output.find("tidewire-box: COM1:\\nThe selected COM port is either not supported"))
        << output;
    EXPECT_NE(std::string::npos, output.find("tidewire-box-detail: " + detail + "\n")) << output;
    EXPECT_NE(std::string::npos, output.find("\n" + detail + "\n")) << output;  // stderr
    ::close(holder);
}

// The device stops reading while five clients type; a sixth client keeps receiving what the device
// sends, round by round. The write time-out is 65 s: a relay that waited for it would hold every
// round up far beyond the read's bound. The bytes that no longer fit are reported once. Each
// round types little, as people do: a serial pass may serve several rounds before the typists'
// bytes are read, and 10000 bytes waiting from one client close it.
TEST_F(SerialPort, ADeviceThatStopsReadingNeverHoldsUpTheStream)
{
    start("", settingsRecord(9600, 8, 65000));
    auto typists = connect(5);
    auto reader = connect(1);
    // From here the device side is never read: its queue fills, then the server's.
    const std::string keys(20, 'k');
    for (int round = 0; round < 1000; ++round) {  // 100 KB typed: more than the device and the
        for (auto& typist : typists)              // server's queue for it can hold
            typist->sendAll(keys);
        const std::string mark = "<" + std::to_string(round) + ">";
        com1.deviceWrite(mark);
        ASSERT_EQ(mark, reader[0]->read(mark.size())) << "round " << round << "\n" << server->output();
    }
    ASSERT_TRUE(server->waitForOutput("tidewire-box: COM1:\\nThe device takes no more: ")) << server->output();
    com1.deviceWrite("still");
    EXPECT_EQ("still", reader[0]->read(5));
    EXPECT_EQ(1u, occurrences(server->output(), "The device takes no more"));
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
}

// The terminal the server was started from closes: it ends as on SIGTERM, saving its settings and
// closing every client.
TEST_F(SerialPort, AHangUpSignalEndsTheServerTheNormalWay)
{
    start();
    auto clients = connect(2);
    const std::string record = fileBytes(server->configPath());
    ASSERT_EQ(18u, record.size());
    std::filesystem::remove(server->configPath());
    EXPECT_EQ(0, server->stop(SIGHUP)) << server->output();
    EXPECT_EQ(record, fileBytes(server->configPath()));
    for (auto& client : clients) {
        std::string rest;
        EXPECT_TRUE(client->readUntilClosed(rest, 5000));
    }
}

}  // namespace
}  // namespace tidewire::test
