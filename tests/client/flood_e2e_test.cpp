// The real BKVT100 against a foreign server that sends without pause, faster than a terminal
// shows it: the client still takes its end signal, because its receive drain lets the event loop
// run between rounds.
#include "tests/client/floodingserver.h"
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <csignal>
#include <gtest/gtest.h>

namespace tidewire::test {
namespace {

constexpr std::uint16_t kServerPort = 5023;

std::string screenfuls()
{
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "\x1b[7mflood\x1b[m line " + std::to_string(i) + " of text the terminal has to show\r\n";
    return lines;
}

TEST(ClientUnderFlood, SigtermEndsTheClientWhileTheServerStillFloods)
{
    TempPrefix prefix;
    bringLoopbackUp();
    for (const char* name : {"libBKRegEdit.so", "libvt220.so", "libsocketctrl.so"}) {
        ProgramProcess regsvr("tidewire-regsvr", {builtLibrary(name)});
        ASSERT_EQ(0, regsvr.wait()) << regsvr.output();
    }
    FloodingServer server(screenfuls(), /*endless=*/true, kServerPort);
    ASSERT_EQ(server.port(), kServerPort);
    ProgramProcess client("BKVT100", {"127.0.0.1"});
    // The client is reading: several times what the sockets' buffers hold has gone out.
    ASSERT_TRUE(server.waitSent(16u << 20, 120000)) << client.output();

    EXPECT_EQ(0, client.stop(SIGTERM, 60000)) << client.output();
    EXPECT_EQ(std::string::npos, client.output().find("Sanitizer")) << client.output();
}

}  // namespace
}  // namespace tidewire::test
