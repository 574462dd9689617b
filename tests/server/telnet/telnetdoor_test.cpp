// The telnet door in this process, on a real engine with a pty as COM1: its settings, and a break
// a client starts, which the port layer makes (recorded: a pty shows none) and which ends with
// the client that left it on.
#include "server/serverenginewnd.h"
#include "server/telnet/telnetclientsocket.h"
#include "server/telnet/telnetdoor.h"
#include "tests/server/inprocess.h"
#include "tests/server/serial/breakrecorder.h"

#include <algorithm>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

class TelnetDoorInProcess : public InProcessServer {
public:
    void TearDown() override
    {
        if (engine) {
            engine->DestroyWindow();
            engine.reset();
        }
        InProcessServer::TearDown();
    }
    void startEngine(const std::string& ini)
    {
        std::ofstream(prefix.file("server.ini")) << ini;
        engine = std::make_unique<CServerEngineWnd>(nullptr, nullptr);
        ASSERT_TRUE(engine->Create(nullptr, QStringLiteral("Brackenford VT100 server"), 61447, false));
        ASSERT_TRUE(engine->Start());
    }
    std::unique_ptr<CServerEngineWnd> engine;
};

TEST_F(TelnetDoorInProcess, TheDoorIsShutUnlessServerIniNamesAPort)
{
    const struct {
        const char* ini;
        unsigned port;  // 0: shut
        bool troubleTold;
    } cases[] = {
        {"", 0, false},
        {"[Telnet]\nPort=0\n", 0, false},
        {"[Telnet]\nPort=2217\n", 2217, false},
        {"[Telnet]\nPort=telnet\n", 0, true},
        {"[Telnet]\nPort=70000\n", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        boxes.clear();
        startEngine(c.ini);
        const TelnetDoor* door = engine->GetTelnetDoor();
        EXPECT_EQ(door ? door->Port() : 0u, c.port);
        const bool told = std::any_of(boxes.begin(), boxes.end(),
                                      [](const MessageBoxRequest& box) { return box.text.contains("telnet door"); });
        EXPECT_EQ(told, c.troubleTold);
        engine->DestroyWindow();
        engine.reset();
    }
}

// A new listening port (TCP-IP > Listening...) makes the raw listener anew; the door is made anew
// with it on its own port, and a client of the door stays.
TEST_F(TelnetDoorInProcess, TheDoorStaysOpenAcrossANewListeningPort)
{
    startEngine("[Telnet]\nPort=2217\n");
    Client kept(false, 20000, 0, nullptr, 2217);
    ASSERT_TRUE(kept.connected());
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == 1; }));
    boxes.clear();  // the start's own (no settings file yet)
    ListenSettings moved;
    moved.port = 5024;
    ASSERT_TRUE(engine->SetListenSettings(moved));
    const TelnetDoor* door = engine->GetTelnetDoor();
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(2217u, door->Port());
    EXPECT_TRUE(boxes.empty());
    Client again(false, 20000, 0, nullptr, 2217);
    EXPECT_TRUE(again.connected());
    EXPECT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == 2; }));
}

TEST_F(TelnetDoorInProcess, AClientsBreakReachesThePortAndEndsWhenTheClientLeaves)
{
    serialtest::BreakRecorder recorder;
    startEngine("[Telnet]\nPort=2217\n");
    auto client = std::make_unique<Client>(false, 20000, 0, nullptr, 2217);
    ASSERT_TRUE(client->connected());
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == 1; }));
    client->sendAll(std::string("\xff\xfa\x2c\x05\x05\xff\xf0", 7));  // SET-CONTROL: break on
    ASSERT_TRUE(pumpUntil([&] { return engine->GetPortFile()->IsBreakOn(); }));
    client.reset();
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().empty(); }));
    EXPECT_FALSE(engine->GetPortFile()->IsBreakOn());
    std::vector<bool> states;
    for (const auto& call : serialtest::BreakRecorder::calls())
        states.push_back(call.on);
    EXPECT_EQ(states, (std::vector<bool> {true, false}));

    // telnet's own "send brk" is the timed break.
    Client telnet(false, 20000, 0, nullptr, 2217);
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == 1; }));
    telnet.sendAll(std::string("\xff\xf3", 2));
    ASSERT_TRUE(pumpUntil([&] { return serialtest::BreakRecorder::calls().size() == 4; }));
    EXPECT_FALSE(engine->GetPortFile()->IsBreakOn());
}

// A break is typing: a client of the door that may not type (here: nobody may) sends none, and
// its bytes, as any watcher's, stop short of the device but for its 0x17.
TEST_F(TelnetDoorInProcess, AClientThatMayNotTypeSendsNoBreak)
{
    serialtest::BreakRecorder recorder;
    startEngine("[Telnet]\nPort=2217\n[Typing]\nPolicy=none\n");
    Client telnet(false, 20000, 0, nullptr, 2217);
    ASSERT_TRUE(pumpUntil([&] { return engine->GetClientList().size() == 1; }));
    telnet.sendAll(std::string("\xff\xf3" "ab\x17\xff\xfa\x2c\x05\x05\xff\xf0", 12));
    EXPECT_EQ(deviceRead(1), "\x17");
    EXPECT_TRUE(serialtest::BreakRecorder::calls().empty());
    EXPECT_FALSE(engine->GetPortFile()->IsBreakOn());
}

// A client whose connection takes only part of a chunk: the device bytes counted as taken are
// exactly those whose telnet form went out, a 0xFF cut between its halves included, so nothing is
// lost or doubled however the sends are cut.
TEST(TelnetClientSend, PartialSendsCountTheDeviceBytesWhoseTelnetFormWentOut)
{
    std::string everyValue;
    for (int i = 0; i < 256; ++i)
        everyValue += static_cast<char>(i);
    const struct {
        const char* name;
        std::string unit;
    } cases[] = {
        {"every byte value", everyValue},
        {"all 0xFF", std::string(1, '\xff')},
        {"0xFF then a letter", "\xff" "A"},
        {"a letter then two 0xFF", "A\xff\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stream;
        while (stream.size() < 60000)
            stream += c.unit;
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const int small = 4096;
        setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        CTelnetClientSocket client(nullptr, false);
        ASSERT_TRUE(client.Attach(ends[0]));
        std::string wire;
        std::size_t taken = 0;
        int partial = 0;
        const auto drain = [&] {
            char buffer[65536];
            for (ssize_t n; (n = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
                wire.append(buffer, static_cast<std::size_t>(n));
        };
        while (taken < stream.size()) {
            const std::size_t offered = std::min<std::size_t>(10000, stream.size() - taken);
            const int sent = client.Send(stream.data() + taken, static_cast<int>(offered));
            ASSERT_GE(sent, 0);
            partial += sent > 0 && static_cast<std::size_t>(sent) < offered;
            taken += static_cast<std::size_t>(sent);
            drain();
            client.OnSend(0);  // what the writable socket's event does: the cut 0xFF's half first
        }
        drain();
        EXPECT_GT(partial, 0) << "no send was cut short, so this proved nothing";
        std::string decoded;
        for (std::size_t i = 0; i < wire.size(); ++i) {
            decoded += wire[i];
            if (wire[i] == '\xff') {
                ASSERT_LT(i + 1, wire.size()) << "a 0xFF without its double at the end";
                ASSERT_EQ(wire[++i], '\xff') << "at wire byte " << i;
            }
        }
        EXPECT_TRUE(decoded == stream) << decoded.size() << " bytes decoded of " << stream.size();
        close(ends[1]);
    }
}

}  // namespace
}  // namespace tidewire::test
