// The installed programs, run from a staging install of this build and from the unpacked package,
// by a user who never ran Tidewire: the server opens a pty that tidewire-ports linked, relays it
// to a client and keeps its settings in the user's prefix; the client finds its components; the
// help tool and a program's Help, Contents find the shipped help file; the components come from the
// machine's classes without any registration; every man page renders; the service unit verifies.
#include "tests/install/installedtree.h"
#include "tests/platform/registry/program.h"
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tidewire::test {
namespace {

namespace fs = std::filesystem;
using Kind = InstalledTree::Kind;

constexpr const char* kTerminalClass = "HKCR\\CLSID\\{68F0E3C0-4145-11CF-847F-0000C0AB4CC4}\\InprocServer32";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void PrintTo(InstalledTree::Kind kind, std::ostream* out)
{
    *out << (kind == InstalledTree::Kind::Staging ? "staging install" : "unpacked package");
}

namespace {

class Installed : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        m_tree = std::make_unique<InstalledTree>(GetParam());
        if (GetParam() == Kind::Package && !m_tree->error().empty() && !std::getenv("TIDEWIRE_DEB"))
            GTEST_SKIP() << m_tree->error();
        ASSERT_EQ(m_tree->error(), "");
        becomeFreshUser(m_tree->home());
    }
    const InstalledTree& tree() const { return *m_tree; }

private:
    std::unique_ptr<InstalledTree> m_tree;
};

TEST_P(Installed, ServerRelaysALinkedPtyAndKeepsItsSettingsInTheUsersPrefix)
{
    bringLoopbackUp();
    const std::string classes = tree().usr() + "/share/tidewire/classes.db";
    const std::string classesBefore = readFile(classes);
    ASSERT_FALSE(classesBefore.empty());

    Pty device;
    const ProgramResult linked = runProgram(tree().bin("tidewire-ports"), {"link", "COM1", device.slavePath()});
    ASSERT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_EQ(fs::read_symlink(tree().userPrefix() + "/ports/COM1"), device.slavePath());

    InstalledProgram server(tree().bin("BKVT100Serv"));
    EXPECT_EQ(device.deviceRead(1, 60000), "\x17") << server.output();
    ASSERT_TRUE(server.waitForOutput("tidewire-box: COM1:\\nConfiguration file not found.")) << server.output();

    Client client(true, 60000);
    ASSERT_TRUE(client.connected());
    client.sendAll("typed");
    EXPECT_EQ(device.deviceRead(5, 60000), "typed");
    device.deviceWrite(std::string("from the device\0!", 17));
    EXPECT_EQ(client.read(16, 60000), "from the device!");

    EXPECT_EQ(server.stop(), 0) << server.output();
    EXPECT_EQ(fs::file_size(tree().userPrefix() + "/BKCCfg.dat"), 18u);
    EXPECT_FALSE(fs::exists(tree().bin("BKCCfg.dat")));
    // The first start needed no registration: the user's hive holds no classes, and the
    // machine's stayed as shipped, with nothing written beside them.
    EXPECT_EQ(server.output().find("not registered"), std::string::npos) << server.output();
    EXPECT_EQ(readFile(classes), classesBefore);
    EXPECT_FALSE(fs::exists(classes + "-wal"));
    EXPECT_FALSE(fs::exists(classes + "-shm"));
}

TEST_P(Installed, ClientStartsAndFindsItsComponents)
{
    if (!fs::exists(tree().bin("BKVT100")))
        GTEST_SKIP() << "this build has no client";
    InstalledProgram client(tree().bin("BKVT100"));
    client.command(1);  // read once the window and its controls are up
    ASSERT_TRUE(client.waitForOutput("tidewire-command: 1")) << client.output();
    EXPECT_EQ(client.output().find("tidewire-box:"), std::string::npos) << client.output();
    EXPECT_EQ(client.stop(), 0) << client.output();
}

TEST_P(Installed, HelpToolOpensTheShippedHelpFileAtItsFirstTopic)
{
    // The help file is not beside the program in bin/ but where the package ships it.
    ASSERT_FALSE(fs::exists(tree().bin("Tidewire Help.chm")));
    ASSERT_TRUE(fs::exists(tree().usr() + "/share/tidewire/Tidewire Help.chm"));
    setenv("TIDEWIRE_TEST_HELP", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const ProgramResult help = runProgram(tree().bin("tidewire-help"), {});
    unsetenv("TIDEWIRE_TEST_HELP");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.err.find("tidewire-help: \"Tidewire Help\" shows \"Introducing Tidewire\"\n"), std::string::npos)
        << help.err;
}

// Help, Contents of an installed program starts the viewer beside it in bin/, which shows the
// help file the package ships.
TEST_P(Installed, ServersHelpContentsShowsTheShippedHelpInTheInstalledViewer)
{
    bringLoopbackUp();
    Pty device;
    ASSERT_EQ(runProgram(tree().bin("tidewire-ports"), {"link", "COM1", device.slavePath()}).exitCode, 0);
    setenv("TIDEWIRE_TEST_HELP", "1", 1);
    InstalledProgram server(tree().bin("BKVT100Serv"));
    unsetenv("TIDEWIRE_TEST_HELP");
    ASSERT_EQ(device.deviceRead(1, 60000), "\x17") << server.output();
    server.command(32775);
    EXPECT_TRUE(server.waitForOutput("tidewire-help: \"Tidewire Help\" shows \"Introducing Tidewire\"\n"))
        << server.output();
    EXPECT_EQ(server.stop(), 0) << server.output();
}

TEST_P(Installed, ComponentsComeFromTheMachinesClassesUntilTheUserRegistersHisOwn)
{
    const std::string reg = tree().bin("tidewire-reg");
    EXPECT_EQ(runProgram(reg, {"query", kTerminalClass}).out,
              "(Default)\tREG_SZ\tlibvt220.so\nThreadingModel\tREG_SZ\tApartment\n");

    const std::string library = fs::canonical(fs::path(tree().usr()) / "lib").string();
    std::string terminal;
    for (const auto& entry : fs::recursive_directory_iterator(library))
        if (entry.path().filename() == "libvt220.so")
            terminal = entry.path().string();
    ASSERT_FALSE(terminal.empty());
    ASSERT_EQ(runProgram(tree().bin("tidewire-regsvr"), {terminal}).exitCode, 0);
    EXPECT_EQ(runProgram(reg, {"query", kTerminalClass}).out,
              "(Default)\tREG_SZ\t" + terminal + "\nThreadingModel\tREG_SZ\tApartment\n");
    ASSERT_EQ(runProgram(tree().bin("tidewire-regsvr"), {"-u", terminal}).exitCode, 0);
    EXPECT_EQ(runProgram(reg, {"query", kTerminalClass}).out,
              "(Default)\tREG_SZ\tlibvt220.so\nThreadingModel\tREG_SZ\tApartment\n");
}

TEST_P(Installed, EveryProgramHasAManPageThatRenders)
{
    int programs = 0;
    for (const auto& entry : fs::directory_iterator(tree().usr() + "/bin")) {
        const std::string name = entry.path().filename().string();
        const std::string page = tree().usr() + "/share/man/man1/" + name + ".1.gz";
        ++programs;
        ASSERT_TRUE(fs::exists(page)) << name;
        const ProgramResult shown = runProgram("/usr/bin/env", {"MANWIDTH=80", "LC_ALL=C.UTF-8", "man",
                                                                "--warnings", "-l", page});
        EXPECT_EQ(shown.exitCode, 0) << name << shown.err;
        EXPECT_EQ(shown.err, "") << name;
        EXPECT_NE(shown.out.find("NAME"), std::string::npos) << name;
        EXPECT_NE(shown.out.find(name), std::string::npos) << name;
        EXPECT_NE(shown.out.find("DESCRIPTION"), std::string::npos) << name;
    }
    EXPECT_GE(programs, 6);
}

// The service unit as systemd reads it: its programs (the tree's, in place of /usr/bin) and its
// man pages (the tree's) must exist, its keys be known. The system user comes from sysusers.d.
TEST_P(Installed, TheServiceUnitVerifiesAndItsUserMayOpenSerialDevices)
{
    const std::string unit = tree().usr() + "/lib/systemd/system/tidewire-server@.service";
    const std::string text = readFile(unit);
    ASSERT_NE(text, "") << unit;
    for (const char* key : {"Type=notify", "StateDirectory=tidewire/%i", "User=tidewire", "SupplementaryGroups=dialout",
                            "Restart=on-failure", "ProtectSystem=strict", "ProtectHome=yes", "PrivateTmp=yes",
                            "NoNewPrivileges=yes", "ExecStart=/usr/bin/BKVT100Serv --headless"})
        EXPECT_NE(text.find(std::string(key) + "\n"), std::string::npos) << key;
    EXPECT_NE(readFile(tree().usr() + "/lib/sysusers.d/tidewire.conf").find("m tidewire dialout\n"), std::string::npos);

    if (runProgram("/usr/bin/env", {"sh", "-c", "command -v systemd-analyze"}).exitCode != 0)
        GTEST_SKIP() << "systemd-analyze is not installed: the unit is not verified";
    TempPrefix folder;
    const std::string copy = folder.file("tidewire-server@.service");
    std::string local = text;
    for (std::size_t at = 0; (at = local.find("/usr/bin/", at)) != std::string::npos; at += tree().usr().size() + 5)
        local.replace(at, 9, tree().usr() + "/bin/");
    std::ofstream(copy) << local;
    const ProgramResult verified = runProgram("/usr/bin/env", {"MANPATH=" + tree().usr() + "/share/man", "systemd-analyze",
                                                               "verify", folder.file("tidewire-server@COM1.service")});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.err, "");
}

TEST_P(Installed, DesktopEntriesStartInstalledProgramsWithTheirIcons)
{
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(tree().usr() + "/share/applications")) {
        ++entries;
        const std::string text = readFile(entry.path().string());
        auto field = [&text](const std::string& key) {
            const std::size_t at = text.find("\n" + key + "=");
            return at == std::string::npos ? std::string()
                                           : text.substr(at + key.size() + 2, text.find('\n', at + 1) - at - key.size() - 2);
        };
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << entry.path();
        EXPECT_TRUE(fs::exists(tree().bin(field("Exec")))) << entry.path();
        const std::string icons = tree().usr() + "/share/icons/hicolor/";
        EXPECT_TRUE(fs::exists(icons + "scalable/apps/" + field("Icon") + ".svg")) << entry.path();
        for (const char* size : {"16x16", "32x32", "48x48", "128x128"})
            EXPECT_TRUE(fs::exists(icons + size + "/apps/" + field("Icon") + ".png")) << size << entry.path();
    }
    EXPECT_GE(entries, 1);
}

INSTANTIATE_TEST_SUITE_P(From, Installed, ::testing::Values(Kind::Staging, Kind::Package),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Staging ? "Staging" : "Package";
                         });

TEST(Package, DependsOnTheLibrariesItLinksAndCarriesACopyright)
{
    const char* deb = std::getenv("TIDEWIRE_DEB");
    if (!deb || !*deb)
        GTEST_SKIP() << "TIDEWIRE_DEB names no package";
    const ProgramResult depends = runProgram("/usr/bin/dpkg-deb", {"-f", deb, "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.err;
    for (const char* library : {"libc6", "libqt6widgets6", "libsqlite3-0", "libstdc++6"})
        EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
    const ProgramResult contents = runProgram("/usr/bin/dpkg-deb", {"-c", deb});
    EXPECT_NE(contents.out.find("./usr/share/doc/tidewire/copyright"), std::string::npos);
    EXPECT_NE(contents.out.find("./usr/share/doc/tidewire/changelog.gz"), std::string::npos);
}

}  // namespace
}  // namespace tidewire::test
