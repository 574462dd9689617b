// The terminal feed against a terminal written directly: the same bytes, split into writes small
// enough to be parsed at once and large enough to go to the parser thread, give the same screen
// and the same replies in the same order; an access sees every byte written before it, so a key
// is read in the modes the host set just before; and the parsed handler hears of queued parses.
#include "components/vt220/terminalfeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

using tidewire::vt220::TerminalFeed;
namespace vt = tidewire::vt;

// Replies towards the host; the feed runs the terminal's events under its lock.
struct Replies : vt::TerminalEvents {
    std::string host;
    int bells = 0;
    void sendToHost(std::string_view bytes) override { host += bytes; }
    void bell() override { ++bells; }
};

// A stream with queries, colour, scrolling, cursor moves and bells, split at odd places.
std::string stream()
{
    std::string s;
    for (int i = 0; i < 3000; ++i) {
        s += "line " + std::to_string(i) + " \x1b[1;3" + std::to_string(i % 8) + "mbold\x1b[m";
        if (i % 97 == 0)
            s += "\x1b[c\x1b[6n";  // device attributes, cursor position: replies in order
        if (i % 211 == 0)
            s += "\x07\x1b[5;10H\x1b[K";
        s += "\r\n";
    }
    return s;
}

std::string screenText(const vt::Terminal& terminal)
{
    std::string text;
    for (int row = 0; row < terminal.screen().rows(); ++row)
        text += terminal.screen().text(row) + "\n";
    return text;
}

TEST(TerminalFeed, WritesOfEverySizeGiveWhatOneTerminalWrittenDirectlyShows)
{
    const std::string bytes = stream();
    Replies directReplies;
    vt::Terminal direct({}, &directReplies);
    direct.write(bytes);

    Replies fedReplies;
    vt::Terminal fed({}, &fedReplies);
    TerminalFeed feed(fed);
    std::atomic<int> handled {0};
    feed.setParsedHandler([&] { ++handled; });
    // Sizes around the parse-at-once limit and a pty's 4095-byte reads, reading the screen between
    // writes as a painter would.
    const std::size_t sizes[] = {1, 7, TerminalFeed::kParseAtOnceBytes, TerminalFeed::kParseAtOnceBytes + 1, 4095, 10000};
    std::size_t at = 0;
    bool queuedAny = false;
    for (int k = 0; at < bytes.size(); ++k) {
        const std::size_t n = std::min(sizes[k % std::size(sizes)], bytes.size() - at);
        queuedAny = !feed.write(std::string_view(bytes).substr(at, n)) || queuedAny;
        at += n;
        if (k % 5 == 0) {
            EXPECT_LE(feed.access()->cursor().row, 23);
        }
    }
    EXPECT_TRUE(queuedAny);
    const auto terminal = feed.access();
    EXPECT_EQ(screenText(*terminal), screenText(direct));
    EXPECT_EQ(terminal->cursor().row, direct.cursor().row);
    EXPECT_EQ(terminal->cursor().col, direct.cursor().col);
    EXPECT_EQ(fedReplies.host, directReplies.host);
    EXPECT_EQ(fedReplies.bells, directReplies.bells);
    EXPECT_GT(handled.load(), 0);
}

TEST(TerminalFeed, AKeyIsReadInTheModesTheHostSetBeforeIt)
{
    Replies replies;
    vt::Terminal terminal({}, &replies);
    TerminalFeed feed(terminal);
    // Long enough to go to the parser thread; it ends by switching the cursor keys to
    // application mode, so Up must send SS3 A, not CSI A.
    std::string output(8000, 'x');
    output += "\x1b[?1h";
    EXPECT_FALSE(feed.write(output));
    EXPECT_TRUE(feed.access()->keyPress(vt::Key::Up));
    EXPECT_EQ(feed.access()->screen().text(0).substr(0, 3), "xxx");
    const auto locked = feed.access();
    EXPECT_EQ(replies.host, "\x8f" "A");
}

TEST(TerminalFeed, TheHandlerHearsOfAParseOnTheParserThread)
{
    vt::Terminal terminal;
    TerminalFeed feed(terminal);
    std::mutex lock;
    std::condition_variable told;
    bool parsed = false;
    feed.setParsedHandler([&] {
        std::lock_guard guard(lock);
        parsed = true;
        told.notify_all();
    });
    EXPECT_FALSE(feed.write(std::string(5000, 'y')));
    std::unique_lock wait(lock);
    // Nothing else parses it: the parser thread's news is the only way out of this wait.
    told.wait(wait, [&] { return parsed; });
    wait.unlock();
    EXPECT_EQ(feed.access()->screen().text(0), std::string(80, 'y'));
}

}  // namespace
