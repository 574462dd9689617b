// tidewire-devsim end to end: the load pattern arrives whole through the COM link, the demo screen
// redraws on 0x17 and shows what it received, stop signals remove the link, bad options are refused.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using tidewire::test::TempPrefix;

// The program as a child process with its stdout and stderr on pipes.
class Devsim {
public:
    explicit Devsim(std::vector<std::string> args)
    {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), tidewire::test::builtProgram("tidewire-devsim"));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn " + args[0]);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        m_out.reset(out[0]);
        m_err.reset(err[0]);
    }
    ~Devsim()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The first stdout line (the announcement), or "" when none came.
    std::string firstLine() const { return readUntil(m_out.get(), "\n"); }
    std::string errors() const { return readUntil(m_err.get(), "\x04"); }

    int waitExit()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void signal(int number) const { kill(m_pid, number); }

private:
    static std::string readUntil(int fd, const std::string& end)
    {
        std::string got;
        char c;
        pollfd p {fd, POLLIN, 0};
        while (got.find(end) == std::string::npos && poll(&p, 1, 5000) > 0 && read(fd, &c, 1) == 1)
            got += c;
        return got;
    }

    pid_t m_pid = -1;
    tidewire::FileDescriptor m_out;
    tidewire::FileDescriptor m_err;
};

// The port side: the COM link opened as a program opens it.
class Port {
public:
    explicit Port(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    bool isOpen() const { return m_fd.valid(); }
    void write(const std::string& bytes) const { ASSERT_EQ(::write(m_fd.get(), bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Reads until `done` holds for what came, or 5 s pass.
    template <typename Done>
    std::string readUntil(Done done) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done(got) && std::chrono::steady_clock::now() < deadline) {
            pollfd p {m_fd.get(), POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[65536];
            const ssize_t n = read(m_fd.get(), buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                break;
        }
        return got;
    }

private:
    tidewire::FileDescriptor m_fd;
};

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Devsim, LoadModeSendsTheWholeSequenceThroughTheComLinkAndThenEnds)
{
    TempPrefix prefix;
    Devsim devsim({"--load", "--pattern", "seq", "--rate", "max", "--bytes", "300000", "--com", "COM3"});
    ASSERT_NE(devsim.firstLine().find("COM3 is /dev/pts/"), std::string::npos);
    Port port(prefix.file("ports/COM3"));
    ASSERT_TRUE(port.isOpen());
    const std::string got = port.readUntil([](const std::string& g) { return g.size() >= 300000; });
    ASSERT_EQ(got.size(), 300000u);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(got[i]), 1 + i % 255) << "at offset " << i;
    EXPECT_EQ(devsim.waitExit(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(prefix.file("ports/COM3")));
}

TEST(Devsim, FilePatternRepeatsTheFile)
{
    TempPrefix prefix;
    const std::string file = prefix.file("pattern.bin");
    const std::string contents = std::string("AB\0C", 4);
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(contents.data(), 1, contents.size(), f);
    fclose(f);
    Devsim devsim({"--load", "--pattern", "file:" + file, "--bytes", "10", "--rate", "1000"});
    ASSERT_FALSE(devsim.firstLine().empty());
    Port port(prefix.file("ports/COM1"));
    const std::string got = port.readUntil([](const std::string& g) { return g.size() >= 10; });
    EXPECT_EQ(got, contents + contents + "AB");
    EXPECT_EQ(devsim.waitExit(), 0);
}

TEST(Devsim, DemoScreenRedrawsWholeOn0x17AndShowsWhatItReceived)
{
    TempPrefix prefix;
    Devsim devsim({"--com", "COM2", "--prefix", prefix.path()});
    ASSERT_NE(devsim.firstLine().find("COM2 is"), std::string::npos);
    Port port(prefix.file("ports/COM2"));
    ASSERT_TRUE(port.isOpen());
    const std::string first = port.readUntil([](const std::string& g) { return g.find("redraws this screen") != std::string::npos; });
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(first.find("Tidewire simulated device on COM2"), std::string::npos);
    EXPECT_NE(first.find("\x1b(0lqq"), std::string::npos) << "no DEC line drawing frame";

    port.write("ok\x17");
    const std::string again = port.readUntil([](const std::string& g) {
        return g.find("redraws this screen") != std::string::npos && g.find("ok<17>") != std::string::npos;
    });
    EXPECT_EQ(count(again, "\x1b[2J"), 1u);
    EXPECT_NE(again.find("Received:\x1b[m ok<17>"), std::string::npos);

    // The log scrolls inside its region, one line a second, with bold, underline and reverse.
    const std::string later = port.readUntil([](const std::string& g) { return count(g, "\x1b[21;1H\n") >= 2; });
    EXPECT_GE(count(later, "\x1b[21;1H\n"), 2u);
    EXPECT_NE(later.find("\x1b[1m"), std::string::npos);
    EXPECT_NE(later.find("\x1b[4m"), std::string::npos);

    devsim.signal(SIGTERM);
    EXPECT_EQ(devsim.waitExit(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(prefix.file("ports/COM2")));
}

TEST(Devsim, InterruptRemovesTheLink)
{
    TempPrefix prefix;
    Devsim devsim({"--load", "--rate", "10"});
    ASSERT_FALSE(devsim.firstLine().empty());
    ASSERT_TRUE(std::filesystem::is_symlink(prefix.file("ports/COM1")));
    devsim.signal(SIGINT);
    EXPECT_EQ(devsim.waitExit(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(prefix.file("ports/COM1")));
}

TEST(Devsim, HelpPrintsTheUsageAndEndsWithoutALink)
{
    for (const char* flag : {"--help", "-h"}) {
        TempPrefix prefix;
        Devsim devsim({"--com", "COM2", flag});
        EXPECT_EQ(devsim.firstLine(), "usage: tidewire-devsim [--com COMn] [--prefix DIR]\n") << flag;
        EXPECT_EQ(devsim.waitExit(), 0) << flag;
        EXPECT_EQ(devsim.errors(), "") << flag;
        EXPECT_FALSE(std::filesystem::exists(prefix.file("ports/COM2"))) << flag;
    }
}

struct BadRun {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
    friend void PrintTo(const BadRun& r, std::ostream* os) { *os << r.name; }
};

class DevsimRefuses : public ::testing::TestWithParam<BadRun> {};

TEST_P(DevsimRefuses, WithAClearMessageAndNoLinkLeft)
{
    TempPrefix prefix;
    Devsim devsim(GetParam().args);
    EXPECT_EQ(devsim.waitExit(), GetParam().status);
    EXPECT_NE(devsim.errors().find(GetParam().message), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(prefix.file("ports")) && std::filesystem::is_symlink(prefix.file("ports/COM1")));
}

INSTANTIATE_TEST_SUITE_P(BadInput, DevsimRefuses, ::testing::Values(
    BadRun {"unknownOption", {"--fast"}, 2, "unknown option '--fast'"},
    BadRun {"zeroRate", {"--load", "--rate", "0"}, 2, "not a rate: '0'"},
    BadRun {"notACom", {"--com", "LPT1"}, 2, "not a COM port name: 'LPT1'"},
    BadRun {"missingValue", {"--bytes"}, 2, "--bytes needs a value"},
    BadRun {"missingFile", {"--load", "--pattern", "file:/nonexistent/p.bin"}, 1, "cannot read pattern file /nonexistent/p.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
