// tidewire-ports end to end: links to ptys, the listing, and the errors for a missing, a non-serial,
// an unreadable and a held device.
#include "tests/platform/registry/program.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

ProgramResult ports(const std::vector<std::string>& args)
{
    return runProgram(builtProgram("tidewire-ports"), args);
}

std::string linkTarget(const TempPrefix& prefix, const std::string& com)
{
    std::error_code error;
    return std::filesystem::read_symlink(prefix.file("ports/" + com), error).string();
}

TEST(Ports, LinkListAndUnlinkAPty)
{
    TempPrefix prefix;
    Pty first, second;
    ProgramResult linked = ports({"link", "COM1", first.slavePath()});
    ASSERT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_EQ(linked.out, "COM1 -> " + first.slavePath() + "\n");
    EXPECT_EQ(linkTarget(prefix, "COM1"), first.slavePath());

    // A second link replaces the first; lower case names the same port.
    ASSERT_EQ(ports({"link", "com1", second.slavePath()}).exitCode, 0);
    EXPECT_EQ(linkTarget(prefix, "COM1"), second.slavePath());

    const ProgramResult list = ports({"list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("COM1\t" + second.slavePath() + "\tanswers\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("COM2\t/dev/ttyS1 (no link)"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("COM9\t/dev/ttyS8 (no link)"), std::string::npos) << list.out;
    EXPECT_EQ(list.out, ports({}).out) << "list is the default";

    const ProgramResult unlinked = ports({"unlink", "COM1"});
    ASSERT_EQ(unlinked.exitCode, 0) << unlinked.err;
    EXPECT_EQ(unlinked.out, "COM1 is /dev/ttyS0 again\n");
    EXPECT_FALSE(std::filesystem::is_symlink(prefix.file("ports/COM1")));

    const ProgramResult again = ports({"unlink", "COM1"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "tidewire-ports: COM1 has no link (it is /dev/ttyS0)\n");
}

TEST(Ports, RelativeDeviceBecomesAbsolute)
{
    TempPrefix prefix;
    Pty pty;
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path("/dev");
    const ProgramResult linked = ports({"link", "COM3", pty.slavePath().substr(5)});  // "pts/N"
    std::filesystem::current_path(cwd);
    ASSERT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_EQ(linkTarget(prefix, "COM3"), pty.slavePath());
}

TEST(Ports, RefusedLinksLeaveThePortAsItWas)
{
    TempPrefix prefix;
    Pty pty;
    ASSERT_EQ(ports({"link", "COM2", pty.slavePath()}).exitCode, 0);
    const std::string plainFile = prefix.file("not-a-tty");
    std::ofstream(plainFile) << "x";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"link", "COM2", prefix.file("no-such-device")}, 1,
         "tidewire-ports: " + prefix.file("no-such-device") + ": no such device\n"},
        {{"link", "COM2", plainFile}, 1,
         "tidewire-ports: " + plainFile + ": not a serial device (no character device)\n"},
        {{"link", "COM2", "/dev/null"}, 1, "tidewire-ports: /dev/null: not a serial device\n"},
        {{"link", "COM0", pty.slavePath()}, 2, "tidewire-ports: COM0: no COM port name (COM1, COM2, ...)\n"},
        {{"link", "LPT1", pty.slavePath()}, 2, "tidewire-ports: LPT1: no COM port name (COM1, COM2, ...)\n"},
        {{"link", "COM2"}, 2, "tidewire-ports: bad arguments\n"},
        {{"frobnicate"}, 2, "tidewire-ports: bad arguments\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = ports(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(result.err.substr(0, result.err.find("usage:")), c.err) << c.args.back();
        EXPECT_EQ(linkTarget(prefix, "COM2"), pty.slavePath()) << c.args.back();
    }
}

TEST(Ports, HeldDeviceIsListedInUseAndStillLinks)
{
    TempPrefix prefix;
    Pty pty;
    const int holder = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const ProgramResult linked = ports({"link", "COM4", pty.slavePath()});
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    const ProgramResult list = ports({"list"});
    EXPECT_NE(list.out.find("COM4\t" + pty.slavePath() + "\tin use by another program\n"), std::string::npos)
        << list.out;
    ::close(holder);
}

TEST(Ports, LinkToAVanishedDeviceIsListedMissing)
{
    TempPrefix prefix;
    // The adapter behind COM5 was unplugged: its link names a device that is gone. (A closed pty
    // would not do: a test running beside this one may get its number at once.)
    const std::string gone = prefix.file("dev/ttyUSB9");
    std::filesystem::create_directories(prefix.file("ports"));
    std::filesystem::create_symlink(gone, prefix.file("ports/COM5"));
    const ProgramResult list = ports({"list"});
    EXPECT_NE(list.out.find("COM5\t" + gone + "\tno such device\n"), std::string::npos) << list.out;
}

// A device the user may not open: refused with the dialout hint. Root may open anything, so as
// root the tool runs as nobody.
TEST(Ports, UnreadableDeviceGivesTheDialoutHint)
{
    TempPrefix prefix;
    Pty pty;
    ASSERT_EQ(chmod(pty.slavePath().c_str(), 0600), 0);
    ASSERT_EQ(chmod(prefix.path().c_str(), 0777), 0);
    std::vector<std::string> args = {"link", "COM1", pty.slavePath()};
    std::string program = builtProgram("tidewire-ports");
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "no setpriv to run as another user";
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
    } else {
        ASSERT_EQ(chmod(pty.slavePath().c_str(), 0), 0);
    }
    // The built program must be reachable for that user.
    const ProgramResult result = runProgram(program, args);
    if (result.err.find("Permission denied") != std::string::npos && result.exitCode != 1)
        GTEST_SKIP() << "the build folder is closed to other users: " << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(result.err, "tidewire-ports: " + pty.slavePath()
                              + ": no permission; serial devices belong to the dialout group: sudo "
                                "usermod -aG dialout \"$USER\", then log in again\n");
    EXPECT_FALSE(std::filesystem::is_symlink(prefix.file("ports/COM1")));
}

TEST(Ports, DevicesListsOnlyKnownStates)
{
    const ProgramResult result = ports({"devices"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("/dev/", 0) != 0)
            continue;
        const std::string state = line.substr(line.find('\t') + 1);
        EXPECT_TRUE(state == "answers" || state == "no permission" || state == "in use by another program")
            << line;
    }
}

}  // namespace
}  // namespace tidewire::test
