// Replay to late joiners, with the real program: a client accepted mid-stream gets the screen,
// then the live stream, and ends with the screen of a client that saw everything; off, the wire
// is as ever.
#include "tests/server/serverfixture.h"

#include "components/vt220/emulator/terminal.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tidewire::test {
namespace {

constexpr unsigned kReplayScreen = 32780;

// A screen with most of what a snapshot carries: margins, attributes, line drawing, a saved
// cursor, double width, history, modes.
const std::string kBefore =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\nh12\r\nh13\r\nh14\r\n"
    "h15\r\nh16\r\nh17\r\nh18\r\nh19\r\nh20\r\nh21\r\nh22\r\nh23\r\nh24\r\nh25\r\nh26\r\nh27\r\n"
    "\x1b[2J\x1b[H\x1b#6Title\r\n"
    "\x1b(0lqqk\x1b(B \x1b[1;7mbold reverse\x1b[m \xe9t\xe9\r\n"
    "\x1b[5;20r\x1b[5H"
    "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\nten\r\n"
    "eleven\r\ntwelve\r\nthirteen\r\nfourteen\r\nfifteen\r\nsixteen\r\nseventeen\r\n"
    "\x1b[10;5H\x1b" "7\x1b[4m\x1b[?1h\x1b=\x1b[18;3Hhere";
const std::string kAfter = "\x1b" "8 restored\x1b[20;1Hlive\x1b[r\x1b[24;70Hthe end.";

// Every byte the client has, once it ends with `tail`.
std::string readThrough(const Client& client, const std::string& tail)
{
    std::string got;
    while (got.size() < tail.size() || got.compare(got.size() - tail.size(), tail.size(), tail) != 0) {
        std::string next = client.read(1);
        if (next.empty())
            break;
        got += next;
    }
    return got;
}

std::string difference(const vt::Terminal& want, const vt::Terminal& got)
{
    for (int r = 0; r < want.screen().rows(); ++r) {
        if (want.screen().line(r).attr != got.screen().line(r).attr)
            return "line attribute of row " + std::to_string(r);
        for (int c = 0; c < want.screen().cols(); ++c)
            if (!(want.screen().cell(r, c) == got.screen().cell(r, c)))
                return "row " + std::to_string(r) + ": want \"" + want.screen().text(r) + "\" got \""
                    + got.screen().text(r) + "\"";
    }
    if (want.cursor().row != got.cursor().row || want.cursor().col != got.cursor().col)
        return "cursor";
    const vt::Modes a = want.modes(), b = got.modes();
    if (a.cursorKeysApplication != b.cursorKeysApplication || a.keypadApplication != b.keypadApplication)
        return "modes";
    return {};
}

class Replay : public ServerTest {
protected:
    // A client there from the start and one accepted between kBefore and kAfter; returns what the
    // late one received.
    std::string joinMidStream()
    {
        auto early = connect(1);
        com1.deviceWrite(kBefore);
        // Through its own replay, if any: then the server's terminal has all of kBefore.
        readThrough(*early[0], kBefore);
        auto late = connect(1);
        com1.deviceWrite(kAfter);
        EXPECT_EQ(kAfter, early[0]->read(kAfter.size()));
        return readThrough(*late[0], kAfter);
    }
};

TEST_F(Replay, OffTheLateClientGetsOnlyWhatCameAfterIt)
{
    start();
    EXPECT_EQ(kAfter, joinMidStream());
}

TEST_F(Replay, OnTheLateClientEndsWithTheScreenOfOneThatSawEverything)
{
    std::ofstream(prefix.file("server.ini")) << "[Replay]\nScreen=1\nHistoryLines=4\n";
    start();
    const std::string got = joinMidStream();
    ASSERT_GT(got.size(), kAfter.size());
    vt::Terminal everything, late;
    everything.write(kBefore);
    const int history = everything.screen().historySize();
    everything.write(kAfter);
    late.write(got);
    EXPECT_EQ("", difference(everything, late));
    // The last four lines that had scrolled off before the late client came are its history.
    ASSERT_EQ(4, late.screen().historySize());
    vt::Terminal before;
    before.write(kBefore);
    ASSERT_GE(history, 4);
    for (int h = 1; h <= 4; ++h)
        EXPECT_EQ(before.screen().text(-h), late.screen().text(-h));
}

TEST_F(Replay, TheMenuItemTurnsItOnAndKeepsItInServerIni)
{
    start();
    server->command(kReplayScreen);
    server->screen();  // answered after the command: it has been handled
    std::string ini;
    const std::string got = joinMidStream();
    std::ifstream saved(prefix.file("server.ini"));
    ini.assign(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("Screen=1"), std::string::npos) << ini;
    EXPECT_EQ(0u, got.rfind("\x1b" "c", 0));  // a reset first, then the screen
    EXPECT_GT(got.size(), kAfter.size());
}

}  // namespace
}  // namespace tidewire::test
