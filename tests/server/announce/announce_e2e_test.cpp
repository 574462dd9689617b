// The real BKVT100Serv and DNS-SD: with an Avahi daemon of the test's own, its records as
// avahi-browse (a client no one here wrote) and our own browser see them, following the line
// settings and withdrawn at exit; a daemon that comes only once the server runs; and no D-Bus at
// all, where the server runs as ever and says nothing of it.
#include "platform/dnssd/servicebrowser.h"
#include "platform/dnssd/tidewireservice.h"
#include "tests/server/serverfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/eventwait.h"
#include "tests/support/privateavahi.h"

#include <csignal>
#include <fstream>
#include <functional>

namespace tidewire::test {
namespace {

using dnssd::FoundService;
using dnssd::ServiceBrowser;

constexpr unsigned kDoor = 2217;
constexpr int kWaitMs = 30000;

// A browser of one type whose list the test reads as the daemon changes it.
struct Browsed {
    explicit Browsed(const char* type) : browser(type, [] {}) {}
    std::vector<FoundService> services() const { return browser.services(); }
    bool has(const std::string& key, const std::string& value) const
    {
        const auto found = services();
        return found.size() == 1 && found[0].value(key) == value;
    }
    ServiceBrowser browser;
};

std::string describe(const std::vector<FoundService>& services)
{
    std::string text;
    for (const FoundService& service : services) {
        text += service.name + " " + service.address + ":" + std::to_string(service.port);
        for (const std::string& item : service.txt)
            text += " " + item;
        text += "\n";
    }
    return text.empty() ? "(none)" : text;
}

class AnnouncedServer : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (!avahi || !avahi->unavailable().empty())
            GTEST_SKIP() << "no Avahi daemon of the test's own: " << avahi->unavailable();
    }
    void withDoor() const { std::ofstream(prefix.file("server.ini")) << "[Telnet]\nPort=" << kDoor << "\n"; }
    void startWith(const std::string& config)
    {
        server = std::make_unique<ServerProcess>("", config);
        ASSERT_EQ(kStartByte, com1.deviceRead(1, kWaitMs)) << server->output();
    }

    std::unique_ptr<PrivateAvahi> avahi = std::make_unique<PrivateAvahi>();
};

TEST_F(AnnouncedServer, BothRecordsCarryTheLineAndFollowItAndGoAtExit)
{
    withDoor();
    const std::string browseLog = prefix.file("avahi-browse.log");
    const pid_t browse = startChild({PrivateAvahi::tool("avahi-browse"), "--all", "--resolve", "--parsable",
                                     "--no-db-lookup"},
                                    {std::string("DBUS_SYSTEM_BUS_ADDRESS=") + std::getenv("DBUS_SYSTEM_BUS_ADDRESS")},
                                    browseLog);
    Browsed tidewire(dnssd::kTidewireServiceType);
    Browsed telnet(dnssd::kTelnetServiceType);
    startWith(settingsRecordBytes(9600, 0));

    // Resolved lines ("=;lo;IPv4;NAME;TYPE;local;HOST;ADDRESS;PORT;TXT...") of each record.
    const auto resolvedLine = [&](const std::string& type, unsigned port) {
        const std::string log = fileBytes(browseLog);
        for (std::size_t at = log.find("=;"); at != std::string::npos; at = log.find("\n=;", at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at + 1) - at);
            if (line.find(";" + type + ";") != std::string::npos &&
                line.find(";127.0.0.1;" + std::to_string(port) + ";") != std::string::npos)
                return line;
        }
        return std::string();
    };
    const auto bothResolved = [&] {
        return !resolvedLine("_tidewire._tcp", 5023).empty() && !resolvedLine("_telnet._tcp", kDoor).empty();
    };
    ASSERT_TRUE(waitForFile(browseLog, browse, bothResolved, kWaitMs)) << fileBytes(browseLog);
    for (const std::string& line : {resolvedLine("_tidewire._tcp", 5023), resolvedLine("_telnet._tcp", kDoor)}) {
        SCOPED_TRACE(line);
        for (const char* txt : {"\"com=COM1\"", "\"line=9600 8N1\"", "\"flow=none\"", "\"typing=all\""})
            EXPECT_NE(std::string::npos, line.find(txt)) << txt;
        EXPECT_NE(std::string::npos, line.find("Tidewire\\032COM1\\032on\\032")) << "the instance's name";
    }
    ::kill(browse, SIGTERM);
    waitForExit(browse, kWaitMs);

    ASSERT_TRUE(runEventsUntil([&] { return tidewire.has(dnssd::kLineKey, "9600 8N1"); })) << describe(tidewire.services());
    EXPECT_EQ(5023u, tidewire.services()[0].port);
    ASSERT_TRUE(runEventsUntil([&] { return telnet.has(dnssd::kComPortKey, "COM1"); })) << describe(telnet.services());

    // New line settings, applied as a service manager's reload applies them.
    std::ofstream(server->configPath(), std::ios::binary) << settingsRecordBytes(19200, 2);
    ASSERT_EQ(0, ::kill(server->pid(), SIGUSR1));
    ASSERT_EQ(kStartByte, com1.deviceRead(1, kWaitMs)) << server->output();
    EXPECT_TRUE(runEventsUntil([&] { return tidewire.has(dnssd::kLineKey, "19200 8N2"); })) << describe(tidewire.services());
    EXPECT_TRUE(runEventsUntil([&] { return telnet.has(dnssd::kLineKey, "19200 8N2"); })) << describe(telnet.services());

    EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
    EXPECT_TRUE(runEventsUntil([&] { return tidewire.services().empty() && telnet.services().empty(); }))
        << describe(tidewire.services()) << describe(telnet.services());
}

TEST_F(AnnouncedServer, ADaemonThatComesLaterGetsTheRecord)
{
    avahi.reset();  // first, as it gives the bus's address back as it found it
    avahi = std::make_unique<PrivateAvahi>(false);  // the bus alone
    std::ofstream(prefix.file("server.ini")) << "[Listen]\nPort=5024\n";
    startWith("");
    Client client(true, kWaitMs, 0, nullptr, 5024);
    client.sendAll("+");
    EXPECT_EQ("+", com1.deviceRead(1, kWaitMs)) << server->output();

    ASSERT_TRUE(avahi->startDaemon()) << avahi->unavailable();
    Browsed tidewire(dnssd::kTidewireServiceType);
    ASSERT_TRUE(runEventsUntil([&] { return tidewire.has(dnssd::kComPortKey, "COM1"); })) << describe(tidewire.services());
    EXPECT_EQ(5024u, tidewire.services()[0].port);
    EXPECT_EQ("127.0.0.1", tidewire.services()[0].address);
}

// No bus at all (the test prefix's DBUS_SYSTEM_BUS_ADDRESS names no socket): the server relays
// both ways, windowed and headless, and neither a box nor a line tells of the missing daemon.
TEST_F(ServerTest, WithoutAnyBusTheServerRunsAsEverAndSaysNothingOfIt)
{
    for (const bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        server = std::make_unique<ServerProcess>("", "", headless ? std::vector<std::string> {"--headless"}
                                                                 : std::vector<std::string> {});
        ASSERT_EQ(kStartByte, com1.deviceRead(1, kWaitMs)) << server->output();
        auto clients = connect(1);
        com1.deviceWrite("relayed");
        EXPECT_EQ("relayed", clients[0]->read(7));
        clients.clear();
        EXPECT_EQ(0, server->stop(SIGTERM)) << server->output();
        for (const char* word : {"vahi", "D-Bus", "dbus", "daemon"})
            EXPECT_EQ(std::string::npos, server->output().find(word)) << word << "\n" << server->output();
    }
}

}  // namespace
}  // namespace tidewire::test
