// The real BKVT100 as a process of its own against the real BKVT100Serv and a pty device, driven
// only through its test seams: commands and typing through the FIFO, dialogs answered by script,
// boxes printed, the screen read as text.
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace tidewire::test {
namespace {

// The menu items the test chooses.
constexpr unsigned ID_FILE_CONNECT = 32771;
constexpr unsigned ID_KEYGUARD_OFF = 32781;
constexpr unsigned ID_APP_EXIT = 57665;

const std::string kConnectByte(1, '\x17');
const std::string kAddressDialog = "text:127.0.0.1+ok";

void expectNoSanitizerReport(const ProgramProcess& program)
{
    EXPECT_EQ(std::string::npos, program.output().find("Sanitizer")) << program.output();
}

class ClientProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        bringLoopbackUp();
        com1.linkAs("COM1");
        for (const char* name : {"libBKRegEdit.so", "libvt220.so", "libsocketctrl.so"}) {
            ProgramProcess regsvr("tidewire-regsvr", {builtLibrary(name)});
            ASSERT_EQ(0, regsvr.wait()) << regsvr.output();
        }
        server = std::make_unique<ServerProcess>();
        ASSERT_EQ(kConnectByte, com1.deviceRead(1, 30000)) << server->output();
    }

    void TearDown() override
    {
        if (client)
            expectNoSanitizerReport(*client);
        if (server)
            expectNoSanitizerReport(*server);
    }

    // Starts the client and waits until its window shows the terminal (the screen answers).
    void startClient(const std::string& dialogs = "")
    {
        client = std::make_unique<ProgramProcess>("BKVT100", std::vector<std::string> {}, dialogs);
        ASSERT_TRUE(client->waitForScreen("")) << client->output();
    }

    // Chooses "Exit" and waits for the program to end by itself.
    void exitClient()
    {
        client->command(ID_APP_EXIT);
        ASSERT_EQ(0, client->wait()) << client->output();
        expectNoSanitizerReport(*client);
    }

    TempPrefix prefix;
    Pty com1;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ProgramProcess> client;
};

TEST_F(ClientProcess, ConnectsShowsTheDeviceAndKeyGuardDropsTypedKeys)
{
    startClient(kAddressDialog);
    // Idle, a typed key has nowhere to go.
    client->type("a");
    ASSERT_TRUE(client->waitForOutput("tidewire-box: Error: Connect to send data.")) << client->output();

    // No address stored yet: the dialog asks for it, OK stores it and connects.
    client->command(ID_FILE_CONNECT);
    ASSERT_EQ(kConnectByte, com1.deviceRead(1, 20000)) << client->output();
    EXPECT_TRUE(client->waitForOutput("tidewire-dialog: Server Info " + kAddressDialog)) << client->output();
    EXPECT_TRUE(client->waitForScreen("Trying...")) << client->screen();

    com1.deviceWrite(std::string("Line one from the device\r\nline\0 two\r\n", 38));
    EXPECT_TRUE(client->waitForScreen("Line one from the device\nline two")) << client->screen();

    // KeyGuard on: only the 0x17 of "a 0x17 z" goes out. Off: "b" follows it, and nothing came
    // between them, neither a second connect byte nor the guarded letters.
    client->type("a\x17z");
    ASSERT_TRUE(client->waitForOutput("tidewire-type: 3")) << client->output();
    client->command(ID_KEYGUARD_OFF);
    client->type("b");
    EXPECT_EQ("\x17" "b", com1.deviceRead(2, 20000)) << client->output();
    // The idle key's box was the only one.
    const std::string output = client->output();
    EXPECT_EQ(output.find("tidewire-box: "), output.rfind("tidewire-box: ")) << output;
}

TEST_F(ClientProcess, TheAddressAndKeyGuardSurviveARestartThroughTheHive)
{
    startClient(kAddressDialog);
    client->command(ID_FILE_CONNECT);
    ASSERT_EQ(kConnectByte, com1.deviceRead(1, 20000)) << client->output();
    client->command(ID_KEYGUARD_OFF);
    exitClient();

    // The second run asks nothing: any dialog would be cancelled and printed.
    startClient();
    client->command(ID_FILE_CONNECT);
    ASSERT_EQ(kConnectByte, com1.deviceRead(1, 20000)) << client->output();
    client->type("c");
    EXPECT_EQ("c", com1.deviceRead(1, 20000)) << client->output();
    EXPECT_EQ(std::string::npos, client->output().find("tidewire-dialog: ")) << client->output();
    exitClient();
}

}  // namespace
}  // namespace tidewire::test
