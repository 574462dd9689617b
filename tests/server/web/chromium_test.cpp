// Headless chromium on the browser door: the page's grid (text and attributes) is the server's
// screen for the demo screen and samples of the terminal corpus; a browser opened late shows the
// screen at once; one that watches a long stream at full speed ends on the server's screen; a
// request without the token gets no page and no WebSocket; keys pressed in the page reach the pty.
#include "tests/server/web/webfixture.h"
#include "tools/tidewire-devsim/demoscreen.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <fstream>
#include <random>
#include <sstream>

namespace tidewire::test {
namespace {

QString pageUrl(const std::string& query = "token=" + kToken)
{
    return QString::fromStdString("http://127.0.0.1:" + std::to_string(kPort) + "/?" + query);
}

// A stream of the terminal corpus, without the two bytes that choose its set-up.
std::string corpus(const std::string& name)
{
    std::ifstream in(std::string(TIDEWIRE_CORPUS_FOLDER) + "/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str().substr(std::min<std::size_t>(2, all.str().size()));
}

class WebChromium : public WebViewer {
protected:
    void SetUp() override
    {
        if (!Chromium::available())
            GTEST_SKIP() << "no chromium (scripts/common.sh installs it)";
        WebViewer::SetUp();
    }
    // The device writes `bytes` and then a mark at the top left (in ASCII, whatever set `bytes`
    // left in use); the server's terminal has parsed all of it once the mark shows.
    void deviceShows(const std::string& bytes)
    {
        const std::string mark = "<mark " + std::to_string(++m_marks) + ">";
        deviceWrite(bytes + "\x0f\x1b(B\x1b[H" + mark);
        ASSERT_TRUE(pumpUntil([&] { return shownLines(serverScreen()).join('\n').contains(QString::fromStdString(mark)); }))
            << mark;
    }
    // The page shows what the server's terminal shows, text and attributes.
    void pageShowsServerScreen(Chromium& chromium, const std::string& sample)
    {
        const tidewire::host::ScreenCells screen = serverScreen();
        const QJsonArray lines = QJsonArray::fromStringList(shownLines(screen));
        EXPECT_EQ(lines, chromium.evaluateUntil(Chromium::linesExpression(), lines).toArray()) << sample;
        const QJsonArray attributes = shownAttributes(screen);
        EXPECT_EQ(attributes, chromium.evaluateUntil(Chromium::attributesExpression(), attributes).toArray()) << sample;
    }

private:
    int m_marks = 0;
};

TEST_F(WebChromium, TheGridIsTheServersScreenForTheDemoScreenAndTheCorpus)
{
    Chromium chromium(pageUrl());
    ASSERT_TRUE(chromium.open()) << "chromium showed no page";
    const struct {
        const char* name;
        std::string bytes;
        bool utf8 = false;
    } samples[] = {
        {"demo screen", devsim::DemoScreen("COM1").fullRedraw(86400 * 365)},
        {"markup characters, bold, Latin-1, the last line",
         "\x1b[2J\x1b[HHello <&> \x1b[1mbold\x1b[m\r\n\x1b#6Wide line\r\n\x1b[7mInverse\x1b[m\r\n"
         "\x1b(0lqqk\x1b(B\r\n\xe9t\xe9\x1b[24;70Hbottom"},
        {"lines of every width and height, inverse, DEC graphics",
         "\x1b#6double width\r\n\x1b#3double top\r\n\x1b#4double bottom\r\n\x1b[7minverse\x1b[m \x1b[1;4;5mbold under blink"
         "\x1b[m \x1b[8mhidden\x1b[m\r\n\x1b(0lqqqk\r\nx   x\r\nmqqqj\x1b(B <&>\r\n"},
        {"132 columns", "\x1b[?3h\x1b[H" + std::string(100, '-') + "\x1b[7mat 120\x1b[m" + "\x1b[5;120H\x1b[4mhere\x1b[m"},
        {"corpus: text-sgr-scroll", corpus("text-sgr-scroll")},
        {"corpus: charsets", corpus("charsets")},
        {"corpus: cursor-erase-edit", corpus("cursor-erase-edit")},
        {"corpus: margins-origin", corpus("margins-origin") + "\x1b[?6l\x1b[r"},
        {"corpus: utf8-wide-marks", corpus("utf8-wide-marks"), true},
        {"wide and combining", "\xe4\xb8\xad\xe6\x96\x87 e\xcc\x81 \xf0\x9f\x98\x80 \x1b[7m\xe5\xad\x97\x1b[m", true},
    };
    for (const auto& sample : samples) {
        view->OnEncoding(sample.utf8);
        ASSERT_NO_FATAL_FAILURE(deviceShows("\x1b" "c" + sample.bytes));
        pageShowsServerScreen(chromium, sample.name);
    }
}

TEST_F(WebChromium, ABrowserOpenedAfterTheDeviceWroteShowsThatScreenAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(deviceShows(devsim::DemoScreen("COM1").fullRedraw(86400 * 365)));
    const QJsonArray expected = QJsonArray::fromStringList(shownLines(serverScreen()));
    Chromium chromium(pageUrl());
    ASSERT_TRUE(chromium.open());
    // The first grid the page draws is the whole screen, not a screen being built.
    QJsonArray first;
    QElapsedTimer clock;
    clock.start();
    while (first.isEmpty() && clock.elapsed() < 60000)
        first = chromium.evaluate(Chromium::linesExpression()).toArray();
    EXPECT_EQ(expected, first);
}

// Full speed: the device writes as fast as the line takes it (the writer waits only for room in
// the pty). 4 MiB of lines, colours, cursor moves and scrolls: enough for hundreds of frames
// dropped or merged on the way.
TEST_F(WebChromium, ABrowserWatchingALongStreamEndsOnTheServersScreen)
{
    Chromium chromium(pageUrl());
    ASSERT_TRUE(chromium.open());
    ASSERT_FALSE(chromium.evaluateUntil("document.querySelectorAll('#screen .line').length", 24).isUndefined());
    std::mt19937 random(21);
    std::string stream;
    while (stream.size() < (4u << 20)) {
        const unsigned kind = random() % 8;
        if (kind == 0)
            stream += "\x1b[" + std::to_string(1 + random() % 24) + ";" + std::to_string(1 + random() % 80) + "H";
        else if (kind == 1)
            stream += "\x1b[" + std::to_string(random() % 8) + "m";
        else if (kind == 2)
            stream += "\r\n";
        else
            stream += "line " + std::to_string(random()) + " ";
    }
    deviceWrite(stream);
    ASSERT_NO_FATAL_FAILURE(deviceShows(""));
    pageShowsServerScreen(chromium, "after the stream");
}

TEST_F(WebChromium, WithoutTheTokenThePageIsNotServedAndNoWebSocketOpens)
{
    for (const std::string& query : {std::string(), std::string("token=0"), "tok=" + kToken, "x=1#token=" + kToken}) {
        Chromium chromium(pageUrl(query));
        ASSERT_TRUE(chromium.open()) << query;
        // Loaded, the page is the 403's empty body (or chromium's page for it): no grid, no
        // script, no socket. A served page would keep its grid, so this could never come true.
        const QString settled = "document.readyState === 'complete' && location.href !== 'about:blank'"
                                " && !document.getElementById('screen')";
        EXPECT_EQ(QJsonValue(true), chromium.evaluateUntil(settled, QJsonValue(true))) << query;
        EXPECT_EQ(0u, view->GetWebViewer()->viewers()) << query;
    }
}

class WebChromiumTyping : public WebChromium {
protected:
    std::string moreIni() const override { return "BrowsersMayType=1\n"; }
};

TEST_F(WebChromiumTyping, KeysPressedInThePageReachThePty)
{
    Chromium chromium(pageUrl());
    ASSERT_TRUE(chromium.open());
    ASSERT_NO_FATAL_FAILURE(deviceShows("\x1b[62;1\"p"));  // 7-bit controls
    ASSERT_EQ(QJsonValue(true), chromium.evaluateUntil("document.body.classList.contains('typing')", QJsonValue(true)))
        << "the page was never told it may type";
    constexpr int kCtrl = 2;
    chromium.press("c", "KeyC", 67, kCtrl);
    chromium.press("ArrowUp", "ArrowUp", 38);
    chromium.press("F6", "F6", 117);
    chromium.press("a", "KeyA", 65, 0, "a");
    EXPECT_EQ("\x03\x1b[A\x1b[17~a", deviceRead(10));
    ASSERT_NO_FATAL_FAILURE(deviceShows("\x1b[?1h"));  // application cursor keys
    chromium.press("ArrowUp", "ArrowUp", 38);
    EXPECT_EQ("\x1bOA", deviceRead(3));
}

}  // namespace
}  // namespace tidewire::test
