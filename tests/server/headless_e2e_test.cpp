// The real server unattended: no display, every box one line on standard error, a port looked for
// while clients are served, SIGUSR1 rereading the line settings, [Listen] in server.ini, several
// instances side by side, and the service manager told once it listens.
#include "platform/serial/settingsrecord.h"
#include "tests/server/serverfixture.h"

#include <arpa/inet.h>
#include <asm/termbits.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

// No display of any kind, and none of the test seams that answer boxes: what a service sees.
const std::vector<std::string> kNoDisplay {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TIDEWIRE_TEST_BOXES",
                                           "TIDEWIRE_TEST_DIALOGS"};

std::vector<std::string> noDisplayAnd(std::vector<std::string> more)
{
    more.insert(more.begin(), kNoDisplay.begin(), kNoDisplay.end());
    return more;
}

// The lines of `output` that hold `text`.
std::vector<std::string> linesWith(const std::string& output, const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// `text` stands in exactly one line of the output, a line of the program's own.
void expectOneLine(const std::string& output, const std::string& text)
{
    const auto lines = linesWith(output, text);
    ASSERT_EQ(1u, lines.size()) << text << "\n" << output;
    EXPECT_EQ(0u, lines[0].find("BKVT100Serv: ")) << lines[0];
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Whether a TCP connection to address:port is taken (no retry).
bool connects(int family, const char* address, unsigned port)
{
    sockaddr_storage peer {};
    socklen_t size = 0;
    if (family == AF_INET6) {
        auto& six = reinterpret_cast<sockaddr_in6&>(peer);
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, address, &six.sin6_addr);
        size = sizeof six;
    } else {
        auto& four = reinterpret_cast<sockaddr_in&>(peer);
        four.sin_family = AF_INET;
        four.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &four.sin_addr);
        size = sizeof four;
    }
    FileDescriptor fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&peer), size) == 0;
}

struct LineSettings {
    unsigned baud = 0;
    bool twoStopBits = false;
};

LineSettings lineOf(const Pty& pty)
{
    struct termios2 tio {};
    if (::ioctl(pty.slaveFd(), TCGETS2, &tio) != 0)
        return {};
    return {tio.c_ospeed, (tio.c_cflag & CSTOPB) != 0};
}

class HeadlessServer : public ServerTest {
protected:
    // The server with --headless (or none: no display is found) and no display in its environment.
    void startHeadless(const std::string& config = "", std::vector<std::string> environment = {},
                       std::vector<std::string> arguments = {"--headless"})
    {
        server = std::make_unique<ServerProcess>("", config, arguments, noDisplayAnd(std::move(environment)));
    }
    void awaitStartByte() { ASSERT_EQ(kStartByte, com1.deviceRead(1, 30000)) << server->output(); }
};

TEST_F(HeadlessServer, WithoutADisplayItRelaysBothWaysAndSaysItRunsHeadless)
{
    startHeadless(settingsRecordBytes(9600, 0), {}, {});
    awaitStartByte();
    auto clients = connect(2);
    com1.deviceWrite("from the device");
    for (auto& client : clients)
        EXPECT_EQ("from the device", client->read(15));
    clients[1]->sendAll("typed");
    EXPECT_EQ("typed", com1.deviceRead(5));
    expectOneLine(server->output(), "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set): running headless");
    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
}

// Each of the signals a logout or a service manager sends ends it the normal way: the settings
// file, missing at the start, is written at the end.
TEST_F(HeadlessServer, TerminationSignalsEndItTheNormalWay)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        startHeadless();
        awaitStartByte();
        const std::string saved = server->configPath();
        std::filesystem::remove(saved);
        EXPECT_EQ(0, server->stop(signal)) << signal << server->output();
        EXPECT_EQ(kSettingsRecordSize, fileBytes(saved).size()) << signal;
        EXPECT_EQ(std::string::npos, server->output().find("Sanitizer")) << server->output();
    }
}

// The boxes of the start-up are lines, answered at once: the server carries on where it can.
TEST_F(HeadlessServer, StartUpBoxesAreOneLineEachAndNothingBlocks)
{
    struct Case {
        const char* name;
        std::string config;
        const char* line;
    };
    const Case cases[] = {
        {"missing file", "", "COM1: Configuration file not found. Default Parameters Assumed."},
        {"short file", "short", "COM1: Error loading the parameters file. Default Parameters Assumed."},
    };
    for (const Case& c : cases) {
        startHeadless(c.config);
        awaitStartByte();
        auto clients = connect(1);
        com1.deviceWrite("on");
        EXPECT_EQ("on", clients[0]->read(2)) << c.name;
        expectOneLine(server->output(), c.line);
        EXPECT_EQ(0, server->stop(SIGTERM)) << c.name;
    }
}

TEST_F(HeadlessServer, APortInUseIsOneLineNamingPortAndHolderAndANonZeroExit)
{
    FileDescriptor holder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(5023);
    ASSERT_EQ(0, ::bind(holder.get(), reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(holder.get(), 1));
    startHeadless(settingsRecordBytes(9600, 0));
    EXPECT_NE(0, server->wait(30000));
    const std::string output = server->output();
    expectOneLine(output, "ERROR: Unable to create listening socket (TCP port 5023: Address already in use; held by ");
    EXPECT_NE(std::string::npos, output.find("(pid " + std::to_string(::getpid()) + "))")) << output;
}

// The link names a device that is not there yet: the one failure is told, clients are taken
// meanwhile, and once the pty is linked they get its bytes.
TEST_F(HeadlessServer, APortThatDoesNotOpenIsOpenedWhenItsDeviceAppears)
{
    const std::filesystem::path link = prefix.file("ports/COM1");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(prefix.file("not-yet"), link);
    startHeadless(settingsRecordBytes(9600, 0));
    ASSERT_TRUE(server->waitForOutput("No such file or directory")) << server->output();
    Client early;
    ASSERT_TRUE(early.connected()) << server->output();
    com1.linkAs("COM1");
    awaitStartByte();
    // The byte reaches the device only once the server has taken the connection, so the
    // device's next bytes are the client's too, however late the accept came.
    early.sendAll("back");
    EXPECT_EQ("back", com1.deviceRead(4));
    com1.deviceWrite("late");
    EXPECT_EQ("late", early.read(4));
    expectOneLine(server->output(), "No such file or directory");
}

// A device lost while running: said once, the listener stays while it is looked for, and a
// client that came meanwhile gets the bytes of the device linked in its place, as the first does.
TEST_F(HeadlessServer, WhileALostDeviceIsLookedForClientsAreStillTaken)
{
    startHeadless(settingsRecordBytes(9600, 0));
    awaitStartByte();
    auto before = connect(1);
    com1.hangUp();
    ASSERT_TRUE(server->waitForOutput("BKVT100Serv: COM1: I/O Error !")) << server->output();
    Client during(false);
    ASSERT_TRUE(during.connected()) << server->output();
    Pty replacement;
    replacement.linkAs("COM1");
    ASSERT_EQ(kStartByte, replacement.deviceRead(1, 30000)) << server->output();
    // As above: the device sees this byte only once the server has taken the connection.
    during.sendAll("+");
    ASSERT_EQ("+", replacement.deviceRead(1, 30000)) << server->output();
    replacement.deviceWrite("back");
    EXPECT_EQ("back", before[0]->read(4));
    EXPECT_EQ("back", during.read(4));
    expectOneLine(server->output(), "COM1: I/O Error !");
}

TEST_F(HeadlessServer, SigusrOneAppliesAChangedSettingsFileWithClientsKept)
{
    startHeadless(settingsRecordBytes(9600, 0));
    awaitStartByte();
    auto clients = connect(1);
    EXPECT_EQ(9600u, lineOf(com1).baud);
    EXPECT_FALSE(lineOf(com1).twoStopBits);
    writeFile(server->configPath(), settingsRecordBytes(19200, 2));
    ASSERT_EQ(0, ::kill(server->pid(), SIGUSR1));
    awaitStartByte();  // the port opened anew
    EXPECT_EQ(19200u, lineOf(com1).baud);
    EXPECT_TRUE(lineOf(com1).twoStopBits);
    com1.deviceWrite("kept");
    EXPECT_EQ("kept", clients[0]->read(4));
    clients[0]->sendAll("still");
    EXPECT_EQ("still", com1.deviceRead(5));
}

// Two instances, each a prefix with its own pty and listening port; a third on a port in use
// fails with its message.
TEST_F(HeadlessServer, TwoInstancesRelayIndependentlyAndAThirdOnAPortInUseFails)
{
    startHeadless(settingsRecordBytes(9600, 0));
    awaitStartByte();
    // Each TempPrefix is TIDEWIRE_PREFIX while it lives: the server made meanwhile registers its
    // terminal control there and runs in it.
    TempPrefix second;
    Pty com1b;
    std::filesystem::create_directories(second.file("ports"));
    std::filesystem::create_symlink(com1b.slavePath(), second.file("ports/COM1"));
    writeFile(second.file("server.ini"), "[Listen]\nPort=5024\n");
    ServerProcess other("", settingsRecordBytes(9600, 0), {"--headless"}, kNoDisplay);
    ASSERT_EQ(kStartByte, com1b.deviceRead(1, 30000)) << other.output();

    Client a, b(true, 20000, 0, nullptr, 5024);
    ASSERT_TRUE(a.connected());
    ASSERT_TRUE(b.connected());
    a.sendAll("to a");
    b.sendAll("to b");
    EXPECT_EQ("to a", com1.deviceRead(4));
    EXPECT_EQ("to b", com1b.deviceRead(4));
    com1.deviceWrite("A");
    com1b.deviceWrite("B");
    EXPECT_EQ("A", a.read(1));
    EXPECT_EQ("B", b.read(1));

    TempPrefix third;
    writeFile(third.file("server.ini"), "[Listen]\nPort=5024\n");
    ServerProcess refused("", settingsRecordBytes(9600, 0), {"--headless"}, kNoDisplay);
    EXPECT_NE(0, refused.wait(30000));
    expectOneLine(refused.output(), "TCP port 5024: Address already in use; held by BKVT100Serv (pid "
                                        + std::to_string(other.pid()) + ")");
    EXPECT_EQ(0, other.stop(SIGTERM)) << other.output();
}

TEST_F(HeadlessServer, ListenAddressAndBrokenLinesOfServerIni)
{
    struct Case {
        const char* ini;
        std::vector<std::pair<const char*, bool>> ipv4;  // address, taken
        bool ipv6;                                       // ::1 taken
        std::vector<const char*> lines;                  // said once each
    };
    const Case cases[] = {
        {"[Listen]\nAddress=127.0.0.1\n", {{"127.0.0.1", true}, {"127.0.0.2", false}}, false, {}},
        {"[Listen]\nAddress=::\nPort=5030\n", {{"127.0.0.2", true}}, true, {}},
        {"[Listen]\nPort=50x\nAddress=example.com\n",
         {{"127.0.0.2", true}},
         false,
         {"[Listen] Port=50x is not a TCP port (1 to 65535); port 5023 is used",
          "[Listen] Address=example.com is not a numeric IPv4 address or \"::\"; every IPv4 address is used"}},
        {"[Listen]\nPort=0\n", {{"127.0.0.1", true}}, false, {"[Listen] Port=0 is not a TCP port"}},
        {"[Listen]\nPort=65536\n", {{"127.0.0.1", true}}, false, {"[Listen] Port=65536 is not a TCP port"}},
    };
    for (const Case& c : cases) {
        writeFile(prefix.file("server.ini"), c.ini);
        startHeadless(settingsRecordBytes(9600, 0));
        awaitStartByte();
        const unsigned port = std::string(c.ini).find("5030") != std::string::npos ? 5030 : 5023;
        for (const auto& [address, taken] : c.ipv4)
            EXPECT_EQ(taken, connects(AF_INET, address, port)) << c.ini << address;
        EXPECT_EQ(c.ipv6, connects(AF_INET6, "::1", port)) << c.ini;
        for (const char* line : c.lines)
            expectOneLine(server->output(), line);
        EXPECT_EQ(0, server->stop(SIGTERM)) << c.ini;
    }
}

// The readiness datagram comes once the server listens, not before: a connection made when it
// arrives is taken at once.
TEST_F(HeadlessServer, TheServiceManagerIsToldItIsReadyOnceItListens)
{
    const std::string path = prefix.file("notify");
    FileDescriptor manager(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(0, ::bind(manager.get(), reinterpret_cast<sockaddr*>(&address), sizeof address));
    startHeadless(settingsRecordBytes(9600, 0), {"NOTIFY_SOCKET=" + path});
    pollfd ready {manager.get(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&ready, 1, 30000)) << server->output();
    char text[64] = {};
    ASSERT_GT(::recv(manager.get(), text, sizeof text - 1, 0), 0);
    EXPECT_STREQ("READY=1", text);
    EXPECT_TRUE(connects(AF_INET, "127.0.0.1", 5023));
}

}  // namespace
}  // namespace tidewire::test
