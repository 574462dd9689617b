// The telnet door in this process, on a real engine with a pty as COM1: its settings, and a break
// a client starts, which the port layer makes (recorded: a pty shows none) and which ends with
// the client that left it on.
#include "server/serverenginewnd.h"
#include "server/telnet/telnetdoor.h"
#include "tests/server/inprocess.h"
#include "tests/server/serial/breakrecorder.h"

#include <algorithm>
#include <fstream>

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

}  // namespace
}  // namespace tidewire::test
