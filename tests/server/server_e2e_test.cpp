// The real BKVT100Serv end to end: a pty as COM1, loopback clients on port 5023, the program's
// boxes and dialogs answered through its test seams.
#include "tests/server/serverfixture.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tidewire::test {
namespace {

constexpr unsigned kPortConfiguration = 32771;
constexpr unsigned kFileNew = 57600;
constexpr unsigned kAppAbout = 57664;

// Serial data with every byte value, 0x00 among them.
std::string serialPattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

std::vector<Client*> readers(const std::vector<std::unique_ptr<Client>>& clients)
{
    std::vector<Client*> plain;
    for (const auto& client : clients)
        plain.push_back(client.get());
    return plain;
}

// The kernel's upper bound for a TCP socket's send buffer (the third figure of tcp_wmem).
std::size_t largestSendBuffer()
{
    std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
    std::size_t least = 0, initial = 0, largest = 4 * 1024 * 1024;
    limits >> least >> initial >> largest;
    return largest;
}

class Server : public ServerTest {};

TEST_F(Server, EveryClientGetsTheSerialBytesWithoutNulAndNoGreeting)
{
    start();
    auto clients = connect(3);
    com1.deviceWrite(std::string("\x41\x00\x42", 3));
    for (auto& client : clients)
        EXPECT_EQ("AB", client->read(2));  // the first bytes: nothing came before them
}

TEST_F(Server, EveryClientsStreamIsWholeAndInOrder)
{
    start();
    auto clients = connect(5);
    const std::string serial = serialPattern(3 * 1024 * 1024);
    const std::string expected = withoutNul(serial);
    for (const std::string& got : relayInLockStep(com1, serial, readers(clients))) {
        ASSERT_EQ(expected.size(), got.size());
        EXPECT_TRUE(got == expected);
    }
}

TEST_F(Server, AClientThatStopsReadingIsDroppedWhileTheOthersCarryOn)
{
    start();
    auto clients = connect(4);
    auto stalled = connect(1, 4096);
    // Long enough to fill every buffer between the server and the stalled client: the kernel's
    // largest send buffer, the client's small receive buffer and the server's own 10000 bytes.
    const std::string serial = serialPattern(std::max<std::size_t>(8 * 1024 * 1024, 2 * largestSendBuffer()));
    const std::string expected = withoutNul(serial);
    for (const std::string& got : relayInLockStep(com1, serial, readers(clients)))
        EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size();

    std::string partial;
    EXPECT_TRUE(stalled[0]->readUntilClosed(partial)) << "the stalled client was not dropped";
    EXPECT_LT(partial.size(), expected.size());
    EXPECT_TRUE(expected.compare(0, partial.size(), partial) == 0) << "not a prefix of the stream";
}

TEST_F(Server, ClientBytesReachThePortUnchangedNulIncluded)
{
    start();
    auto clients = connect(2);
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<char>(i);
    clients[0]->sendAll(all);
    EXPECT_EQ(all, com1.deviceRead(all.size()));
    clients[1]->sendAll(all.substr(0, 10));
    EXPECT_EQ(all.substr(0, 10), com1.deviceRead(10));
}

// A pass that takes longer than the next byte takes to arrive (one send per client per byte, to
// some hundreds of clients) must not keep the program in one endless serial pass: client bytes
// and accepts have to get their turn while the device goes on.
TEST_F(Server, ClientBytesReachThePortWhileASteadyTrickleKeepsThePassBusy)
{
    start();
    auto clients = connect(300);
    std::atomic<bool> trickling {true};
    std::thread device([&] {
        // Never blocks: a byte the full pty can't take is skipped, so the test ends whatever the
        // program does.
        while (trickling) {
            [[maybe_unused]] const ssize_t written = ::write(com1.deviceFd(), "x", 1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    ASSERT_EQ("xxxx", clients[0]->read(4));  // the trickle flows
    clients[0]->sendAll("ping");
    Client late;
    late.sendAll("late");
    const std::string got = com1.deviceRead(8, 20000);
    trickling = false;
    device.join();
    EXPECT_TRUE(got == "pinglate" || got == "lateping") << got;
}

TEST_F(Server, TenThousandBytesAtOnceFromAClientDropItAndNoneReachThePort)
{
    start();
    auto clients = connect(2);
    clients[0]->sendAll(std::string(10000, 'F'));
    std::string ignored;
    EXPECT_TRUE(clients[0]->readUntilClosed(ignored));
    // The flood came first; had any of it reached the port it would precede the marker.
    clients[1]->sendAll("marker");
    EXPECT_EQ("marker", com1.deviceRead(6));
    com1.deviceWrite("still here");
    EXPECT_EQ("still here", clients[1]->read(10));
}

TEST_F(Server, APortReconfigurationKeepsEveryClient)
{
    start("ok");
    auto clients = connect(2);
    server->command(kPortConfiguration);
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Serial Comm Setup ok")) << server->output();
    // The restart sends the start byte again once it listens anew.
    EXPECT_EQ(kStartByte, com1.deviceRead(1, 20000)) << server->output();
    auto late = connect(1);
    com1.deviceWrite("after restart");
    for (auto& client : clients)
        EXPECT_EQ("after restart", client->read(13));
    EXPECT_EQ("after restart", late[0]->read(13));
}

TEST_F(Server, TheAboutCommandReachesTheApplicationAndTheServerGoesOn)
{
    start("ok");
    auto clients = connect(1);
    server->command(kAppAbout);
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: About Tidewire Server ok")) << server->output();
    com1.deviceWrite("on");
    EXPECT_EQ("on", clients[0]->read(2));
}

TEST_F(Server, AServerThatCannotOpenItsPortStaysStoppedAndRefusesConnections)
{
    // Another program holds COM1.
    const int holder = ::open(com1.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
    server = std::make_unique<ServerProcess>("cancel,ok");
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Serial Comm Setup cancel")) << server->output();
    EXPECT_NE(std::string::npos,
              server->output().find("tidewire-box: COM1:\\nThe selected COM port is either not supported"))
        << server->output();
    Client refused(false);
    EXPECT_FALSE(refused.connected());
    EXPECT_EQ(ECONNREFUSED, refused.connectError());

    // Released, the port configuration command starts the server.
    ::close(holder);
    server->command(kPortConfiguration);
    EXPECT_EQ(kStartByte, com1.deviceRead(1, 30000)) << server->output();
    auto clients = connect(1);
    com1.deviceWrite("up");
    EXPECT_EQ("up", clients[0]->read(2));
}

TEST_F(Server, ASecondServerDocumentCannotListen)
{
    Pty com2;
    com2.linkAs("COM2");
    // The second document finds COM1 taken by the first and is given COM2 in the dialog.
    start("pick:Com 2+ok");
    server->command(kFileNew);
    ASSERT_TRUE(server->waitForOutput("tidewire-box: ERROR: Unable to create listening socket"))
        << server->output();
    EXPECT_NE(std::string::npos, server->output().find("tidewire-box: COM1:\\nThe selected COM port"));
    // The first document still serves.
    auto clients = connect(1);
    com1.deviceWrite("first");
    EXPECT_EQ("first", clients[0]->read(5));
}

TEST_F(Server, AClientThatResetsMidStreamLeavesTheOthersWhole)
{
    start();
    auto clients = connect(3);
    auto resetting = connect(1, 4096);
    const std::string serial = serialPattern(2 * 1024 * 1024);
    const std::string expected = withoutNul(serial);
    const auto received = relayInLockStep(com1, serial, readers(clients), [&](std::size_t block) {
        if (block == 16) {  // mid-stream, with bytes in flight to the resetting client
            EXPECT_FALSE(resetting[0]->read(1000).empty());
            resetting[0]->reset();
        }
    });
    for (const std::string& got : received)
        EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size();
}

TEST_F(Server, ABurstOfClientsIsServedWhole)
{
    start();
    constexpr std::size_t kBurst = 500;
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < kBurst; ++i)
        clients.push_back(std::make_unique<Client>(false));
    for (auto& client : clients) {
        ASSERT_TRUE(client->connected());
        client->sendAll("+");
    }
    ASSERT_EQ(std::string(kBurst, '+'), com1.deviceRead(kBurst, 30000));
    com1.deviceWrite("all of you");
    for (auto& client : clients)
        ASSERT_EQ("all of you", client->read(10));
}

TEST_F(Server, AcceptsThatFailForWantOfDescriptorsResumeWhenDescriptorsAreBack)
{
    start();
    auto first = connect(1);
    // Let the program open no more files, so accepting the next client fails with EMFILE.
    std::set<rlim_t> used;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(server->pid()) + "/fd"))
        used.insert(std::stoul(entry.path().filename().string()));
    rlim_t lowestFree = 0;
    while (used.count(lowestFree))
        ++lowestFree;
    rlimit original{};
    ASSERT_EQ(0, prlimit(server->pid(), RLIMIT_NOFILE, nullptr, &original));
    rlimit tight = original;
    tight.rlim_cur = lowestFree;  // every descriptor the program could get next is beyond it
    ASSERT_EQ(0, prlimit(server->pid(), RLIMIT_NOFILE, &tight, nullptr));
    Client waiting;  // completes in the kernel's backlog; the program cannot take it yet
    ASSERT_TRUE(waiting.connected());
    waiting.sendAll("+");
    com1.deviceWrite("served meanwhile");
    EXPECT_EQ("served meanwhile", first[0]->read(16));

    ASSERT_EQ(0, prlimit(server->pid(), RLIMIT_NOFILE, &original, nullptr));
    EXPECT_EQ("+", com1.deviceRead(1, 20000)) << server->output();
    com1.deviceWrite("both");
    EXPECT_EQ("both", first[0]->read(4));
    EXPECT_EQ("both", waiting.read(4));
}

TEST_F(Server, ADeviceThatVanishesIsReportedAndTheServerCarriesOn)
{
    start();
    auto clients = connect(1);
    com1.hangUp();
    ASSERT_TRUE(server->waitForOutput("tidewire-box: COM1:\\nI/O Error !")) << server->output();
    clients[0]->sendAll("to nowhere");
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
    std::string rest;
    EXPECT_TRUE(clients[0]->readUntilClosed(rest, 5000));
}

class ServerExit : public Server, public ::testing::WithParamInterface<int> {};

TEST_P(ServerExit, RewritesTheSettingsFileAndClosesEveryClient)
{
    start();
    auto clients = connect(2);
    const std::string record = fileBytes(server->configPath());
    ASSERT_EQ(18u, record.size());
    std::filesystem::remove(server->configPath());
    EXPECT_EQ(0, server->stop(GetParam())) << server->output();
    EXPECT_EQ(record, fileBytes(server->configPath()));
    for (auto& client : clients) {
        std::string rest;
        EXPECT_TRUE(client->readUntilClosed(rest, 5000));
    }
}

TEST_F(Server, ASignalWhileTheSettingsDialogIsOpenStillEndsTheProgramTheNormalWay)
{
    const int holder = ::open(com1.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
    server = std::make_unique<ServerProcess>("stay");
    ASSERT_TRUE(server->waitForOutput("tidewire-dialog: Serial Comm Setup stay")) << server->output();
    std::filesystem::remove(server->configPath());
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
    EXPECT_EQ(18u, fileBytes(server->configPath()).size());
    ::close(holder);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerExit, ::testing::Values(SIGTERM, SIGINT));

}  // namespace
}  // namespace tidewire::test
