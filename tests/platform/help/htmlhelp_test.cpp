// HtmlHelpA as the programs call it, through the loader: the topic goes to the viewer, a process
// of its own, and the call returns at once; a second call goes to the running viewer; calls made
// together still bring up one viewer; a viewer that died leaves nothing in the way of the next.
// The viewers run with their test seam on: each reports what it shows on the standard error it
// was started with (here a file) and ends after the reports it was asked for.
#include "platform/help/helploader.h"
#include "platform/help/viewerchannel.h"
#include "tests/support/childprocess.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tidewire::help {
namespace {

std::string programsHelpPath(const std::string& topic)
{
    return test::builtProgram("Tidewire Help.chm") + topic;
}

std::string shows(const std::string& title)
{
    return "tidewire-help: \"Tidewire Help\" shows \"" + title + "\"\n";
}

pid_t viewerOf(void* handle)
{
    return static_cast<pid_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// Waits until process `pid` (not a child of the test: the viewer is detached) has ended.
bool ended(pid_t pid, int timeoutMs = 30000)
{
    const FileDescriptor process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    pollfd p {process.get(), POLLIN, 0};
    return !process || ::poll(&p, 1, timeoutMs) == 1;
}

class HtmlHelpCall : public ::testing::Test {
protected:
    // The viewers started from here write their standard error into `output`, and report
    // `reports` locations each before they end.
    void SetUp() override
    {
        m_savedStderr.reset(dup(STDERR_FILENO));
        const FileDescriptor file(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(file && m_savedStderr);
        dup2(file.get(), STDERR_FILENO);
    }
    void TearDown() override
    {
        dup2(m_savedStderr.get(), STDERR_FILENO);
        EXPECT_EQ(text().find("Sanitizer"), std::string::npos) << text();
        unsetenv("TIDEWIRE_TEST_HELP");
    }

    void reportsPerViewer(int reports) { setenv("TIDEWIRE_TEST_HELP", std::to_string(reports).c_str(), 1); }
    void* call(const std::string& path) { return HtmlHelpA(nullptr, path.c_str(), HH_DISPLAY_TOPIC, 0); }

    std::string text() const
    {
        std::ifstream in(output);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The viewers' report lines, without what else they printed (Qt's notes).
    std::string reports() const
    {
        std::istringstream lines(text());
        std::string line;
        std::string found;
        while (std::getline(lines, line))
            if (line.rfind("tidewire-help: ", 0) == 0)
                found += line + "\n";
        return found;
    }
    bool waitForReports(std::size_t count)
    {
        return test::waitForFile(output, getpid(), [&] {
            const std::string all = reports();
            return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) >= count;
        }, 30000);
    }

    test::TempPrefix prefix;
    const std::string output = prefix.file("viewer-output.txt");

private:
    FileDescriptor m_savedStderr;
};

TEST_F(HtmlHelpCall, TheTopicGoesToAViewerProcessAndASecondCallToTheSameViewer)
{
    reportsPerViewer(2);
    const pid_t viewer = viewerOf(call(programsHelpPath("::/Introducing Tidewire.htm")));
    ASSERT_GT(viewer, 0);
    EXPECT_NE(viewer, getpid());
    ASSERT_TRUE(waitForReports(1)) << text();
    EXPECT_EQ(reports(), shows("Introducing Tidewire"));

    EXPECT_EQ(viewerOf(call(programsHelpPath("::/Client.htm"))), viewer);
    ASSERT_TRUE(waitForReports(2)) << text();
    EXPECT_EQ(reports(), shows("Introducing Tidewire") + shows("The client and KeyGuard"));
    EXPECT_TRUE(ended(viewer));  // after its last report, as asked
}

TEST_F(HtmlHelpCall, CallsMadeTogetherBringUpOneViewer)
{
    reportsPerViewer(3);
    const pid_t first = viewerOf(call(programsHelpPath("::/Introducing Tidewire.htm")));
    const pid_t second = viewerOf(call(programsHelpPath("::/Client.htm")));
    const pid_t third = viewerOf(call(programsHelpPath("::/Troubleshooting.htm")));
    ASSERT_TRUE(first > 0 && second > 0 && third > 0);
    // Whichever viewer took the socket shows all three and ends; a second one would wait for
    // reports that never come.
    ASSERT_TRUE(waitForReports(3)) << text();
    for (const pid_t viewer : {first, second, third})
        EXPECT_TRUE(ended(viewer)) << viewer << "\n" << text();
    for (const char* title : {"Introducing Tidewire", "The client and KeyGuard", "Troubleshooting"})
        EXPECT_NE(reports().find(shows(title)), std::string::npos) << text();
}

// A viewer that dies (here killed) leaves its socket behind: the next call starts a new viewer,
// and the caller never notices.
TEST_F(HtmlHelpCall, AViewerThatDiedIsReplacedByTheNextCall)
{
    reportsPerViewer(2);
    const pid_t dead = viewerOf(call(programsHelpPath("::/Introducing Tidewire.htm")));
    ASSERT_GT(dead, 0);
    ASSERT_TRUE(waitForReports(1)) << text();
    ASSERT_EQ(kill(dead, SIGKILL), 0);
    ASSERT_TRUE(ended(dead));
    struct stat left {};
    EXPECT_EQ(stat(viewerSocketPath().c_str(), &left), 0) << "the dead viewer's socket is still there";

    reportsPerViewer(1);
    const pid_t next = viewerOf(call(programsHelpPath("::/Client.htm")));
    ASSERT_GT(next, 0);
    EXPECT_NE(next, dead);
    ASSERT_TRUE(waitForReports(2)) << text();
    EXPECT_EQ(reports(), shows("Introducing Tidewire") + shows("The client and KeyGuard"));
    EXPECT_TRUE(ended(next));
}

TEST_F(HtmlHelpCall, OtherCommandsAndNoPathDoNothing)
{
    EXPECT_EQ(HtmlHelpA(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(HtmlHelpA(nullptr, programsHelpPath("::/Introducing Tidewire.htm").c_str(), 0x0F, 0), nullptr);
    EXPECT_EQ(reports(), "");
}

}  // namespace
}  // namespace tidewire::help
