// Damaged help files opened by the viewer on its own and through a real program's Help,
// Contents: the viewer shows its message or ends alone, and the program lives on, its clients
// served.
#include "tests/platform/help/damagedhelp.h"
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace tidewire::test {
namespace {

constexpr unsigned kHelpContents = 32775;
constexpr int kViewerTimeoutMs = 120000;  // the 30,000-deep file takes seconds under the sanitizers
const std::string kTopic = "::/Introducing Tidewire.htm";

std::string lastReport(const std::string& output)
{
    const std::size_t at = output.rfind("tidewire-help: ");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

TEST(DamagedHelpFiles, TheViewerShowsItsMessageOrEndsAlone)
{
    TempPrefix folder;
    for (const DamagedHelp& damaged : damagedHelpFiles(folder.path())) {
        const std::string path = folder.file(damaged.name);
        place(damaged, path);
        ProgramProcess viewer("tidewire-help", {path + kTopic}, "", {}, {"TIDEWIRE_TEST_HELP=1"});
        const int status = viewer.wait(kViewerTimeoutMs);
        ASSERT_NE(status, -1) << damaged.name << ": the viewer did not end\n" << viewer.output();
        if (damaged.report.empty()) {
            // libchm's to decide: a report, or an end of the viewer's own.
            if (status == 0) {
                EXPECT_NE(lastReport(viewer.output()), "") << damaged.name << "\n" << viewer.output();
            }
            continue;
        }
        EXPECT_EQ(status, 0) << damaged.name << "\n" << viewer.output();
        EXPECT_NE(lastReport(viewer.output()).find(damaged.report), std::string::npos)
            << damaged.name << "\n" << viewer.output();
        EXPECT_EQ(viewer.output().find("Sanitizer"), std::string::npos) << damaged.name << "\n" << viewer.output();
    }
}

// The server with a client, its help file replaced by each damaged one in turn before Help,
// Contents. The cases whose outcome libchm decides are left to the test above: a viewer that
// ends without a word cannot be told from one still at work.
TEST(DamagedHelpFiles, AProgramsHelpContentsLeavesTheProgramRunning)
{
    TempPrefix prefix;
    bringLoopbackUp();
    Pty com1;
    com1.linkAs("COM1");
    ProgramProcess regsvr("tidewire-regsvr", {builtLibrary("libvt220.so")});
    ASSERT_EQ(regsvr.wait(), 0) << regsvr.output();
    ProgramProcess server("BKVT100Serv", {}, "", {{"Tidewire Help.chm", builtHelpBytes()}}, {"TIDEWIRE_TEST_HELP=1"});
    ASSERT_EQ(com1.deviceRead(1, 30000), "\x17") << server.output();
    Client client;
    ASSERT_TRUE(client.connected());
    client.sendAll("+");
    ASSERT_EQ(com1.deviceRead(1), "+");

    std::size_t reports = 0;
    for (const DamagedHelp& damaged : damagedHelpFiles(prefix.path())) {
        if (damaged.report.empty())
            continue;
        place(damaged, server.folder() + "/Tidewire Help.chm");
        server.command(kHelpContents);
        ASSERT_TRUE(server.waitForOutput("tidewire-help: ", kViewerTimeoutMs, ++reports))
            << damaged.name << "\n" << server.output();
        EXPECT_NE(lastReport(server.output()).find(damaged.report), std::string::npos)
            << damaged.name << "\n" << server.output();
        // The device's output still reaches the client: the program's GUI thread runs on.
        com1.deviceWrite("alive");
        EXPECT_EQ(client.read(5), "alive") << damaged.name << "\n" << server.output();
    }
    EXPECT_GE(reports, 5u);
    EXPECT_EQ(server.output().find("Sanitizer"), std::string::npos) << server.output();
}

}  // namespace
}  // namespace tidewire::test
