// The real BKVT100Serv with its terminal window: a device that goes away and comes back, the
// terminal's settings that cannot be saved at exit, the colour command.
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

constexpr unsigned kColors = 32774;
const std::string kStartByte(1, '\x17');

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ServerWindowE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        bringLoopbackUp();
        com1->linkAs("COM1");
    }
    void TearDown() override
    {
        if (server) {
            EXPECT_EQ(std::string::npos, server->output().find("Sanitizer")) << server->output();
        }
    }
    void start(const std::string& dialogs = "")
    {
        server = std::make_unique<ServerProcess>(dialogs);
        ASSERT_EQ(kStartByte, com1->deviceRead(1, 30000)) << server->output();
    }

    TempPrefix prefix;
    std::unique_ptr<Pty> com1 = std::make_unique<Pty>();
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ServerWindowE2e, AnUnpluggedDeviceIsReportedOnceAndReopenedWhenItIsBackWithTheClientsStillOn)
{
    start();
    Client client;
    ASSERT_TRUE(client.connected());
    client.sendAll("+");
    ASSERT_EQ("+", com1->deviceRead(1));

    com1->hangUp();
    ASSERT_TRUE(server->waitForOutput("tidewire-box: COM1:\\nI/O Error !")) << server->output();
    // The adapter is back (here: a new pty behind COM1): the port opens with its settings, the
    // start byte goes out, and the client that stayed connected gets the device again.
    auto back = std::make_unique<Pty>();
    back->linkAs("COM1");
    EXPECT_EQ(kStartByte, back->deviceRead(1, 30000)) << server->output();
    back->deviceWrite("back again");
    EXPECT_EQ("back again", client.read(10));
    client.sendAll("ok");
    EXPECT_EQ("ok", back->deviceRead(2));
    EXPECT_EQ(1u, occurrences(server->output(), "I/O Error !")) << server->output();
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
}

TEST_F(ServerWindowE2e, TerminalSettingsThatCannotBeSavedAreReportedOnceAndTheProgramStillExits)
{
    // A folder where the settings file should be: nobody, root included, can write it.
    std::filesystem::create_directories(prefix.file("windows/vt220.ini"));
    start();
    Client client;
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
    EXPECT_EQ(1u, occurrences(server->output(), "tidewire-box: Unable to save terminal settings")) << server->output();
    std::string rest;
    EXPECT_TRUE(client.readUntilClosed(rest, 5000));
}

TEST_F(ServerWindowE2e, TheColourCommandRunsTheTerminalsDialog)
{
    start("ok");
    server->command(kColors);
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Terminal Colors ok")) << server->output();
    EXPECT_EQ(std::string::npos, server->output().find("Unable to configure terminal colors!"));
}

TEST_F(ServerWindowE2e, TheColourCommandOfATerminalThatNeverStartedSaysSo)
{
    const int holder = ::open(com1->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
    server = std::make_unique<ServerProcess>("cancel");
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Serial Comm Setup cancel")) << server->output();
    server->command(kColors);
    EXPECT_TRUE(server->waitForOutput("tidewire-box: Unable to configure terminal colors!")) << server->output();
    ::close(holder);
}

}  // namespace
}  // namespace tidewire::test
