// The engine's records in this process, with an Avahi daemon of the test's own: they follow the
// operator's changes that need no restart (a new listening port, the typing policy), and the
// door's record goes with the door when the engine stops.
#include "platform/dnssd/servicebrowser.h"
#include "platform/dnssd/tidewireservice.h"
#include "server/serverenginewnd.h"
#include "tests/server/inprocess.h"
#include "tests/support/privateavahi.h"

#include <fstream>

namespace tidewire::test {
namespace {

using dnssd::ServiceBrowser;

class AnnouncedEngine : public InProcessServer {
public:
    void SetUp() override
    {
        InProcessServer::SetUp();
        if (!avahi.unavailable().empty())
            GTEST_SKIP() << "no Avahi daemon of the test's own: " << avahi.unavailable();
    }
    void TearDown() override
    {
        if (engine) {
            engine->DestroyWindow();
            engine.reset();
        }
        InProcessServer::TearDown();
    }
    // The one service `browser` lists has `key` = `value` on `port`.
    static bool shows(const ServiceBrowser& browser, unsigned port, const char* key, const std::string& value)
    {
        const auto found = browser.services();
        return found.size() == 1 && found[0].port == port && found[0].value(key) == value;
    }

    PrivateAvahi avahi;
    std::unique_ptr<CServerEngineWnd> engine;
};

TEST_F(AnnouncedEngine, RecordsFollowTheListeningPortTheTypingPolicyAndTheDoor)
{
    std::ofstream(prefix.file("server.ini")) << "[Telnet]\nPort=2217\n";
    engine = std::make_unique<CServerEngineWnd>(nullptr, nullptr);
    ASSERT_TRUE(engine->Create(nullptr, QStringLiteral("Brackenford VT100 server"), 61447, false));
    ASSERT_TRUE(engine->Start());
    const ServiceBrowser tidewire(dnssd::kTidewireServiceType, {});
    const ServiceBrowser telnet(dnssd::kTelnetServiceType, {});
    EXPECT_TRUE(pumpUntil([&] { return shows(tidewire, 5023, dnssd::kTypingKey, "all"); }, 30000));
    EXPECT_TRUE(pumpUntil([&] { return shows(telnet, 2217, dnssd::kComPortKey, "COM1"); }, 30000));

    ListenSettings moved;
    moved.port = 5024;
    ASSERT_TRUE(engine->SetListenSettings(moved));
    EXPECT_TRUE(pumpUntil([&] { return shows(tidewire, 5024, dnssd::kTypingKey, "all"); }, 30000));

    TypingPolicy watchersOnly;
    watchersOnly.mode = TypingMode::None;
    ASSERT_TRUE(engine->SetTypingPolicy(watchersOnly));
    EXPECT_TRUE(pumpUntil([&] { return shows(tidewire, 5024, dnssd::kTypingKey, "none"); }, 30000));
    EXPECT_TRUE(pumpUntil([&] { return shows(telnet, 2217, dnssd::kTypingKey, "none"); }, 30000));

    engine->Stop();
    EXPECT_TRUE(pumpUntil([&] { return tidewire.services().empty() && telnet.services().empty(); }, 30000));
}

}  // namespace
}  // namespace tidewire::test
