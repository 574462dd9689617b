// tidewire-log on logs the real writer made: every byte value back with --raw, the device's lines
// with their times and the events marked, --since and --until, damaged files read around their
// damage, and follow as a file grows and a newer one appears.
#include "components/devicelog/logwriter.h"
#include "tests/platform/registry/program.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidewire::test {
namespace {

namespace fs = std::filesystem;
using devicelog::Kind;

constexpr std::int64_t kT0 = 1766664000LL * 1000000;  // 2025-12-25 12:00:00 UTC

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class LogTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tidewire-logtool-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(name));
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }

    // A log written by the writer; the path of its one file.
    std::string writeLog(const std::function<void(devicelog::LogWriter&)>& body)
    {
        {
            devicelog::LogWriter writer({folder, "COM1", 10u << 20, true, 30});
            body(writer);
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names.empty() ? std::string() : names.back();
    }
    ProgramResult tool(const std::vector<std::string>& args) { return runProgram(builtProgram("tidewire-log"), args); }

    std::string folder;
};

TEST_F(LogTool, RawGivesBackEveryByteValueAsTheDeviceSentIt)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string file = writeLog([&](auto& w) {
        w.add(Kind::Event, kT0, "server started");
        w.add(Kind::Device, kT0 + 1, all.substr(0, 100));
        w.add(Kind::Typed, kT0 + 2, "127.0.0.1 4000\nx");
        w.add(Kind::Device, kT0 + 3, all.substr(100));
    });
    for (const auto& args : {std::vector<std::string> {"show", "--raw", file}, {"show", "--raw", "--dir", folder}}) {
        const ProgramResult got = tool(args);
        EXPECT_EQ(0, got.exitCode) << got.err;
        EXPECT_TRUE(got.out == all);
        EXPECT_EQ("", got.err);
    }
}

TEST_F(LogTool, TextShowsTheLinesWithTheirTimesAndMarksEventsAndTyping)
{
    const std::string file = writeLog([&](auto& w) {
        w.add(Kind::Event, kT0, "server started");
        w.add(Kind::Device, kT0 + 1000000, "\x1b[1;1H\x1b[2J\x1b[1mBoot\x1b[m ok\r\n\x1b]0;title\x07" "caf\xe9 ");
        w.add(Kind::Device, kT0 + 2000000, "au lait\r\n");
        w.add(Kind::Typed, kT0 + 3000000, "127.0.0.1 4000\nls\r");
        w.add(Kind::Event, kT0 + 4000000, "client left 127.0.0.1 4000: closed");
    });
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"show", file},
         "2025-12-25 12:00:00.000000 * server started\n"
         "2025-12-25 12:00:01.000000 | Boot ok\n"
         "2025-12-25 12:00:01.000000 | caf\xc3\xa9 au lait\n"
         "2025-12-25 12:00:03.000000 > 127.0.0.1 4000 typed: ls\\x0D\n"
         "2025-12-25 12:00:04.000000 * client left 127.0.0.1 4000: closed\n"},
        {{"show", "--events", file},
         "2025-12-25 12:00:00.000000 * server started\n"
         "2025-12-25 12:00:04.000000 * client left 127.0.0.1 4000: closed\n"},
        {{"show", "--since", "2025-12-25 12:00:02", "--until", "@1766664004", file},
         "2025-12-25 12:00:02.000000 | au lait\n"
         "2025-12-25 12:00:03.000000 > 127.0.0.1 4000 typed: ls\\x0D\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        const ProgramResult got = tool(c.args);
        EXPECT_EQ(0, got.exitCode) << got.err;
        EXPECT_EQ(c.out, got.out);
    }
}

// A UTF-8 device's lines in the server's configured encoding, or the one --encoding names.
TEST_F(LogTool, TextFollowsTheServersEncodingOrTheOneNamed)
{
    const std::string file = writeLog([&](auto& w) {
        w.add(Kind::Device, kT0 + 1000000, "[ \xE2\x97\x8F ] Started\r\n");         // U+25CF
        w.add(Kind::Device, kT0 + 2000000, "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9\r\n");  // CJK, Latin-1
        w.add(Kind::Device, kT0 + 3000000, "x\xE2\x97y a\xC2\x9B" "1mb\r\n");          // cut short; U+009B
        w.add(Kind::Device, kT0 + 4000000, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n");  // box drawing
    });
    const std::string utf8 = "2025-12-25 12:00:01.000000 | [ \u25CF ] Started\n"
                             "2025-12-25 12:00:02.000000 | \u65E5\u672C caf\u00E9\n"
                             "2025-12-25 12:00:03.000000 | x\uFFFDy a1mb\n"
                             "2025-12-25 12:00:04.000000 | \u250C\u2500\u2510\n";
    // As a VT220 reads them: DEC Supplemental characters and C1 controls (0x90 begins a string
    // that runs to the end).
    const std::string dec = "2025-12-25 12:00:01.000000 | [ \u00E2 ] Started\n"
                            "2025-12-25 12:00:02.000000 | \u00E6\u00A5\u00E6\u00AC caf\u00C3\u00A9\n"
                            "2025-12-25 12:00:03.000000 | x\u00E2y a\u00C2b\n"
                            "2025-12-25 12:00:04.000000 | \u00E2\u00E2\u00E2\n";
    struct Case {
        const char* configured;  // the server configuration's encoding key; null for none
        std::vector<std::string> options;
        const std::string& out;
    };
    const Case cases[] = {
        {nullptr, {}, dec},
        {"dec", {}, dec},
        {"utf-8", {}, utf8},
        {"utf-8", {"--encoding", "dec"}, dec},
        {nullptr, {"--encoding", "utf-8"}, utf8},
        {"utf-8", {"--text", "--encoding", "utf-8"}, utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configured ? c.configured : "none") + " " + (c.options.empty() ? "" : c.options.back()));
        TempPrefix prefix;
        fs::create_directories(prefix.file("windows"));
        std::ofstream(prefix.file("windows/vt220.ini"))
            << "[Configuration List]\nBKVT100Config=\n[BKVT100Config]\nrows=24\n"
            << (c.configured ? "encoding=" + std::string(c.configured) + "\n" : "");
        std::vector<std::string> args {"show"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);
        const ProgramResult got = tool(args);
        EXPECT_EQ(0, got.exitCode) << got.err;
        EXPECT_EQ(c.out, got.out);
    }
}

TEST_F(LogTool, ABadCommandLineIsRefusedWithItsReason)
{
    const std::string file = folder + "/x.twlog";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "name a command"},
        {{"list"}, "unknown command list"},
        {{"show"}, "name a FILE or --dir DIR"},
        {{"show", "--raw", "--events", file}, "exclude each other"},
        {{"show", "--since", "yesterday", file}, "not a time: yesterday"},
        {{"show", "--bogus", file}, "unknown option --bogus"},
        {{"show", "--encoding", "latin-1", file}, "not an encoding: latin-1 (dec or utf-8)"},
        {{"show", file, "--encoding"}, "--encoding needs a value"},
    };
    for (const auto& [args, reason] : cases) {
        const ProgramResult got = tool(args);
        EXPECT_EQ(2, got.exitCode);
        EXPECT_NE(got.err.find(reason), std::string::npos) << got.err;
    }
    const ProgramResult missing = tool({"show", folder + "/none.twlog"});
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_NE(missing.err.find("none.twlog: No such file or directory"), std::string::npos) << missing.err;
    const ProgramResult notFile = tool({"show", folder});
    EXPECT_EQ(1, notFile.exitCode);
}

TEST_F(LogTool, ADamagedOrTruncatedFileIsReadAroundItsDamageWhichIsNamed)
{
    const std::string file = writeLog([&](auto& w) {
        for (int i = 0; i < 10; ++i)
            w.add(Kind::Device, kT0 + i, "line " + std::to_string(i) + "\n");
    });
    std::string bytes = fileBytes(file);
    const std::size_t record = devicelog::kRecordOverhead + 7;
    bytes[8 + 3 * record + 16] ^= 0x20;  // inside "line 3"
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 5);
    const ProgramResult got = tool({"show", "--raw", file});
    EXPECT_EQ(1, got.exitCode);
    EXPECT_EQ("line 0\nline 1\nline 2\nline 4\nline 5\nline 6\nline 7\nline 8\n", got.out);
    EXPECT_NE(got.err.find("damaged at bytes " + std::to_string(8 + 3 * record) + "-"), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("truncated record"), std::string::npos) << got.err;

    // A brief fuzz: whatever is done to the file, the tool ends with 0 or 1, never by a signal.
    std::mt19937 random(20);
    const std::string whole = fileBytes(file);
    for (int round = 0; round < 40; ++round) {
        std::string damaged = whole;
        for (int edits = 1 + int(random() % 5); edits > 0 && !damaged.empty(); --edits) {
            const std::size_t at = random() % damaged.size();
            if (random() % 2)
                damaged[at] = static_cast<char>(random());
            else
                damaged.erase(at, random() % 30);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        for (const char* mode : {"--text", "--raw"}) {
            const ProgramResult r = tool({"show", mode, file});
            ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << r.err;
        }
    }
}

// A child whose standard output the test reads line by line.
class Follower {
public:
    explicit Follower(const std::vector<std::string>& args)
    {
        int fds[2];
        EXPECT_EQ(0, ::pipe(fds));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> words {builtProgram("tidewire-log")};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        EXPECT_EQ(0, posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ));
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = ::fdopen(fds[0], "r");
    }
    ~Follower()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        std::fclose(m_out);
    }
    // The next line (blocks until the child prints it; empty at its end).
    std::string line()
    {
        char buffer[4096];
        return std::fgets(buffer, sizeof buffer, m_out) ? buffer : "";
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_out = nullptr;
};

TEST_F(LogTool, FollowPrintsWhatIsAddedAndMovesOnToANewerFile)
{
    const std::string first = folder + "/COM1-20251225-120000-0000.twlog";
    std::string bytes(devicelog::kFileMagic);
    devicelog::appendRecord(bytes, Kind::Event, kT0, "server started");
    std::ofstream(first, std::ios::binary) << bytes;
    Follower follower({"follow", "--dir", folder});
    EXPECT_EQ("2025-12-25 12:00:00.000000 * server started\n", follower.line());

    std::string more;
    devicelog::appendRecord(more, Kind::Device, kT0 + 1000000, "growing\n");
    std::ofstream(first, std::ios::binary | std::ios::app) << more.substr(0, 5);  // half a record first
    std::ofstream(first, std::ios::binary | std::ios::app) << more.substr(5);
    EXPECT_EQ("2025-12-25 12:00:01.000000 | growing\n", follower.line());

    std::string next(devicelog::kFileMagic);
    devicelog::appendRecord(next, Kind::Device, kT0 + 2000000, "next file\n");
    std::ofstream(folder + "/COM1-20251225-120002-0000.twlog", std::ios::binary) << next;
    EXPECT_EQ("2025-12-25 12:00:02.000000 | next file\n", follower.line());
}

TEST_F(LogTool, FollowReadsTheTextInTheEncodingNamed)
{
    const std::string file = writeLog([&](auto& w) { w.add(Kind::Device, kT0, "\xE2\x97\x8F up\n"); });
    Follower follower({"follow", "--encoding", "utf-8", file});
    EXPECT_EQ("2025-12-25 12:00:00.000000 | \u25CF up\n", follower.line());
}

}  // namespace
}  // namespace tidewire::test
