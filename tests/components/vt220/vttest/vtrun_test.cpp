// tidewire-vtrun, the tool that makes the recordings: escaped byte text both ways, script errors
// with their line, and a live run of a real program on a pty whose recording replays to the very
// same screens (prompt, typed answer in bold, the cursor report fed back to the program).
#include "tests/support/support.h"
#include "tools/tidewire-vtrun/bytetext.h"
#include "tools/tidewire-vtrun/script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace tidewire::vtrun;

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ByteText, EscapesAndReadsBack)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"\x1b[1mB\x1b[m\r\n", "\\e[1mB\\e[m\\r\\n"},
        {"tab\tback\\slash", "tab\\tback\\\\slash"},
        {std::string("\0\x7f\x9b\xff", 4), "\\x00\\x7F\\x9B\\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeBytes(c.bytes), c.text);
        EXPECT_EQ(unescapeBytes(c.text), c.bytes) << c.text;
    }
}

TEST(ByteText, RefusesBadEscapes)
{
    for (const char* bad : {"ends in \\", "\\q", "\\x4", "\\xZZ"}) {
        std::string error;
        EXPECT_FALSE(unescapeBytes(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(Script, ReadsEveryCommand)
{
    std::string error;
    const auto steps = parseScript("# walk\nanswerback A^M\nquiet 50\nlimit 900\ntype 1\\r\n"
                                   "key Shift+F6\nwait 10\ndump menu-1\n", error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 7u);
    EXPECT_EQ((*steps)[0].text, "A^M");
    EXPECT_EQ((*steps)[1].number, 50);
    EXPECT_EQ((*steps)[3].text, "1\r");
    EXPECT_EQ((*steps)[4].key, tidewire::vt::Key::F6);
    EXPECT_TRUE((*steps)[4].mods.shift);
    EXPECT_EQ((*steps)[6].text, "menu-1");
}

TEST(Script, NamesTheBadLine)
{
    const char* bad[] = {"frobnicate", "quiet soon", "type \\q", "key Hyper", "dump two words",
                         "dump"};
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(parseScript(std::string("quiet 10\n") + line + "\n", error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << line << ": " << error;
    }
}

// A program that asks, reads the answer, shows it in bold, and asks for the cursor position; the
// line discipline echoes the terminal's report, so the report reaching the program is on screen.
constexpr const char* kProgram =
    "printf 'name? '; read answer; printf '\\033[1m%s\\033[m\\r\\n' \"$answer\"; "
    "printf '\\033[6n'; sleep 1";

TEST(Vtrun, LiveRunAndReplayShowTheSameScreens)
{
    tidewire::test::TempPrefix scratch;
    const fs::path dir = scratch.path();
    fs::create_directories(dir / "live");
    fs::create_directories(dir / "replayed");
    {
        std::ofstream script(dir / "walk.vts");
        script << "quiet 400\ndump prompt\ntype Tidewire\\r\ndump answered\n";
        std::ofstream program(dir / "ask.sh");
        program << kProgram << "\n";
    }
    const std::string vtrun = tidewire::test::builtProgram("tidewire-vtrun");
    const std::string live = vtrun + " --script " + (dir / "walk.vts").string() + " --out " +
                             (dir / "live").string() + " --record " + (dir / "walk.rec").string() +
                             " -- sh " + (dir / "ask.sh").string();
    ASSERT_EQ(std::system(live.c_str()), 0) << live;
    const std::string replay = vtrun + " --replay " + (dir / "walk.rec").string() + " --out " +
                               (dir / "replayed").string();
    ASSERT_EQ(std::system(replay.c_str()), 0) << replay;

    const std::string prompt = readText(dir / "live" / "01-prompt.txt");
    const std::string answered = readText(dir / "live" / "02-answered.txt");
    EXPECT_NE(prompt.find("01|name? "), std::string::npos) << prompt;
    EXPECT_NE(answered.find("02|Tidewire "), std::string::npos) << answered;
    EXPECT_NE(answered.find("02 s|bbbbbbbb."), std::string::npos) << answered;
    EXPECT_NE(answered.find("replies: \\e[3;1R"), std::string::npos) << answered;
    EXPECT_NE(answered.find("03|^[[3;1R"), std::string::npos) << answered;
    EXPECT_EQ(readText(dir / "replayed" / "01-prompt.txt"), prompt);
    EXPECT_EQ(readText(dir / "replayed" / "02-answered.txt"), answered);
}

TEST(Vtrun, RefusesABadCommandLine)
{
    const std::string vtrun = tidewire::test::builtProgram("tidewire-vtrun");
    for (const char* args : {"", "--size 1x1 -- true", "--level vt999 -- true", "--encoding latin1 -- true",
                             "--bogus -- true",
                             "--replay /nonexistent/file.rec"}) {
        const std::string command = vtrun + " " + args + " >/dev/null 2>&1";
        EXPECT_NE(std::system(command.c_str()), 0) << args;
    }
}

}  // namespace
