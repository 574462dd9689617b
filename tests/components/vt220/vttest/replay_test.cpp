// vttest screens through recorded streams: each recording in recordings/ is replayed into a fresh
// terminal, and the screen at each of its dump points must equal the reviewed golden screen in
// golden/<recording>/<dump>.txt. One test per screen, so one fault does not hide the others.
// Screens listed in known-bugs.txt (a fault of the emulator that is open) are skipped while they
// differ, with the reason.
#include "tools/tidewire-vtrun/recording.h"
#include "tools/tidewire-vtrun/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace tidewire::vtrun;

namespace {

const fs::path kData = VTTEST_DATA_DIR;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ScreenCase {
    std::string recording;  // file stem in recordings/
    std::string dump;       // dump name, golden/<recording>/<dump>.txt
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.recording << "/" << c.dump;
}

std::vector<ScreenCase> goldenScreens()
{
    std::vector<ScreenCase> cases;
    if (!fs::is_directory(kData / "golden")) return cases;
    for (const auto& dir : fs::directory_iterator(kData / "golden")) {
        if (!dir.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(dir.path()))
            if (file.path().extension() == ".txt")
                cases.push_back({dir.path().filename().string(), file.path().stem().string()});
    }
    std::sort(cases.begin(), cases.end(), [](const ScreenCase& a, const ScreenCase& b) {
        return std::tie(a.recording, a.dump) < std::tie(b.recording, b.dump);
    });
    return cases;
}

// "menu1/03-autowrap reason..." lines; the reason is shown when the screen is skipped.
std::map<std::string, std::string> knownBugs()
{
    std::map<std::string, std::string> bugs;
    std::istringstream lines(readText(kData / "known-bugs.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        bugs[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return bugs;
}

// All dumps of a recording, by name.
std::map<std::string, std::string> replayDumps(const std::string& recordingName)
{
    std::string error;
    const auto recording =
        readRecording(readText(kData / "recordings" / (recordingName + ".rec")), error);
    EXPECT_TRUE(recording) << recordingName << ".rec: " << error;
    std::map<std::string, std::string> dumps;
    if (recording)
        replay(*recording, [&](const std::string& name, const std::string& dump) { dumps[name] = dump; });
    return dumps;
}

// The rows that differ, as "expected" and "actual" pairs, so a failure reads like the screen.
std::string differences(const std::string& expected, const std::string& actual)
{
    std::istringstream e(expected), a(actual);
    std::string el, al, out;
    int line = 0;
    while (true) {
        const bool moreE = bool(std::getline(e, el));
        const bool moreA = bool(std::getline(a, al));
        if (!moreE && !moreA) break;
        ++line;
        if (moreE && moreA && el == al) continue;
        out += "line " + std::to_string(line) + "\n  expected: " + (moreE ? el : "(none)") +
               "\n  actual:   " + (moreA ? al : "(none)") + "\n";
    }
    return out;
}

class VttestScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(VttestScreen, MatchesGolden)
{
    const ScreenCase& c = GetParam();
    const auto dumps = replayDumps(c.recording);
    const auto found = dumps.find(c.dump);
    ASSERT_NE(found, dumps.end()) << c.recording << ".rec has no dump point " << c.dump;
    const std::string expected = readText(kData / "golden" / c.recording / (c.dump + ".txt"));
    if (found->second == expected) return;
    const auto bugs = knownBugs();
    const auto bug = bugs.find(c.recording + "/" + c.dump);
    if (bug != bugs.end()) GTEST_SKIP() << "known emulator fault: " << bug->second;
    FAIL() << c.recording << "/" << c.dump << " differs from its golden screen:\n"
           << differences(expected, found->second);
}

std::string caseName(const testing::TestParamInfo<ScreenCase>& info)
{
    std::string name = info.param.recording + "_" + info.param.dump;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, VttestScreen, testing::ValuesIn(goldenScreens()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VttestScreen);

// Every dump point of every recording has a reviewed golden screen.
TEST(VttestRecordings, EveryDumpHasAGolden)
{
    ASSERT_TRUE(fs::is_directory(kData / "recordings"));
    int recordings = 0;
    for (const auto& file : fs::directory_iterator(kData / "recordings")) {
        if (file.path().extension() != ".rec") continue;
        ++recordings;
        const std::string name = file.path().stem().string();
        for (const auto& [dump, text] : replayDumps(name))
            EXPECT_TRUE(fs::exists(kData / "golden" / name / (dump + ".txt")))
                << name << ".rec dumps " << dump << " but golden/" << name << "/" << dump
                << ".txt is missing";
    }
    EXPECT_GT(recordings, 0);
}

}  // namespace
