// The build's own programs, run from its bin/ folder by a user with a fresh prefix and no
// registration step: they find the build's components in the classes the build made beside them.
// A copy of a program elsewhere has no such classes: its box names each missing control and the
// command that registers it.
#include "tests/install/installedtree.h"
#include "tests/platform/registry/program.h"
#include "tests/server/serverharness.h"
#include "tests/support/childprocess.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tidewire::test {
namespace {

namespace fs = std::filesystem;

// A fresh prefix (and a fresh folder for the files a program keeps beside itself, so a run from
// bin/ writes nothing there) with the build's classes in sight, as a user's shell has it.
class BuildTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("TIDEWIRE_TEST_NO_BUILD_CLASSES");
        setenv("TIDEWIRE_PREFIX", m_prefix.c_str(), 1);
        setenv("TIDEWIRE_TEST_MODULE_FOLDER", m_moduleFolder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TIDEWIRE_PREFIX");
        unsetenv("TIDEWIRE_TEST_MODULE_FOLDER");
        std::error_code ignored;
        fs::remove_all(m_prefix, ignored);
        fs::remove_all(m_moduleFolder, ignored);
    }

private:
    std::string m_prefix = makeTempFolder("tidewire-prefix");
    std::string m_moduleFolder = makeTempFolder("tidewire-module");
};

TEST_F(BuildTree, ServerStartsWithItsTerminalAndRelays)
{
    bringLoopbackUp();
    Pty device;
    device.linkAs("COM1");
    InstalledProgram server(builtProgram("BKVT100Serv"));
    EXPECT_EQ(device.deviceRead(1, 60000), "\x17") << "the terminal is up: " << server.output();
    Client client(true, 60000);
    ASSERT_TRUE(client.connected()) << server.output();
    client.sendAll("typed");  // once the device has it, the server has taken the connection
    EXPECT_EQ(device.deviceRead(5, 60000), "typed");
    device.deviceWrite("from the device");
    EXPECT_EQ(client.read(15, 60000), "from the device");
    EXPECT_EQ(server.stop(), 0) << server.output();
    EXPECT_EQ(server.output().find("Failed to create"), std::string::npos) << server.output();
}

TEST_F(BuildTree, ClientStartsWithItsControls)
{
    InstalledProgram client(builtProgram("BKVT100"));
    client.command(1);  // read once the window and its controls are up
    ASSERT_TRUE(client.waitForOutput("tidewire-command: 1")) << client.output();
    EXPECT_EQ(client.output().find("tidewire-box:"), std::string::npos) << client.output();
    EXPECT_EQ(client.stop(), 0) << client.output();
}

struct MissingCase {
    const char* program;
    std::vector<std::pair<const char*, const char*>> controls;  // name (ProgID), library
};

void PrintTo(const MissingCase& c, std::ostream* out)
{
    *out << c.program;
}

class MissingControls : public BuildTree, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingControls, BoxNamesEachAndTheCommandThatRegistersIt)
{
    const std::string copy = makeTempFolder("tidewire-copy") + "/" + GetParam().program;
    fs::copy_file(builtProgram(GetParam().program), copy);
    std::string detail = "tidewire-box-detail: ";
    for (const auto& [name, library] : GetParam().controls) {
        if (detail.back() != ' ')
            detail += "\\n\\n";
        detail += std::string("The ") + name + " is not registered. Register it with:\\ntidewire-regsvr "
            + builtLibrary(library);
    }
    InstalledProgram program(copy);
    // The box and its detail are two lines, written one after the other: wait for the second.
    ASSERT_TRUE(program.waitForOutput("tidewire-box: Failed to create empty document.\n")) << program.output();
    EXPECT_TRUE(program.waitForOutput(detail + "\n")) << program.output();
    EXPECT_EQ(program.stop(), 1) << "the program does not start: " << program.output();
    fs::remove_all(fs::path(copy).parent_path());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MissingControls,
    ::testing::Values(MissingCase {"BKVT100Serv", {{"terminal control (DistinctVT220.VT220Ctrl)", "libvt220.so"}}},
                      MissingCase {"BKVT100", {{"terminal control (DistinctVT220.VT220Ctrl)", "libvt220.so"},
                                               {"socket control (DistinctSocket.SocketCtrl)", "libsocketctrl.so"}}}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.program); });

TEST_F(BuildTree, BoxSaysWhenARegisteredControlsLibraryIsGone)
{
    const std::string folder = makeTempFolder("tidewire-copy");
    fs::copy_file(builtProgram("BKVT100Serv"), folder + "/BKVT100Serv");
    fs::copy_file(builtLibrary("libvt220.so"), folder + "/libvt220.so");
    const ProgramResult registered = runProgram(builtProgram("tidewire-regsvr"), {folder + "/libvt220.so"});
    ASSERT_EQ(registered.exitCode, 0) << registered.err;
    fs::remove(folder + "/libvt220.so");

    InstalledProgram server(folder + "/BKVT100Serv");
    ASSERT_TRUE(server.waitForOutput("tidewire-box: Failed to create empty document.\n")) << server.output();
    EXPECT_TRUE(server.waitForOutput("tidewire-box-detail: The terminal control (DistinctVT220.VT220Ctrl) cannot be "
                                     "loaded: The specified module could not be found. Register it with:\\ntidewire-regsvr "
                                     + builtLibrary("libvt220.so") + "\n"))
        << server.output();
    EXPECT_EQ(server.stop(), 1) << server.output();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tidewire::test
