// Real programs in a UTF-8 locale (ls over names in several scripts, a systemd-style status list,
// a curses dialog box, wide and combining characters at the edges): each recording made in
// tidewire-vtrun is replayed into the utf-8 terminal, and its screen at the end must read as
// xterm -u8 showed the same program (xterm/NAME.txt, from its print-screen; see record).
#include "tools/tidewire-vtrun/recording.h"
#include "tools/tidewire-vtrun/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace tidewire::vtrun;

namespace {

const fs::path kData = UTF8_SCREENS_DIR;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The rows of a dump's text section ("NN|row|"), without their trailing blanks.
std::vector<std::string> dumpRows(const std::string& dump)
{
    std::vector<std::string> rows;
    bool inText = false;
    for (const std::string& line : lines(dump)) {
        if (line == "text:") {
            inText = true;
        } else if (inText && line.size() > 3 && line[2] == '|' && line.back() == '|') {
            std::string row = line.substr(3, line.size() - 4);
            row.erase(row.find_last_not_of(' ') + 1);
            rows.push_back(row);
        } else if (inText) {
            break;
        }
    }
    return rows;
}

class Utf8Screen : public testing::TestWithParam<std::string> {};

TEST_P(Utf8Screen, ReadsAsXtermShowedIt)
{
    const std::string name = GetParam();
    std::string error;
    const auto recording = readRecording(readText(kData / "recordings" / (name + ".rec")), error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->setup.encoding, tidewire::vt::Encoding::Utf8);
    std::vector<std::string> screen;
    replay(*recording, [&](const std::string&, const std::string& dump) { screen = dumpRows(dump); });
    const std::vector<std::string> xterm = lines(readText(kData / "xterm" / (name + ".txt")));
    ASSERT_EQ(screen.size(), xterm.size());
    for (std::size_t row = 0; row < screen.size(); ++row) EXPECT_EQ(screen[row], xterm[row]) << "row " << row + 1;
}

std::vector<std::string> programs()
{
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(kData / "programs"))
        if (file.path().extension() == ".sh") names.push_back(file.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Programs, Utf8Screen, testing::ValuesIn(programs()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
