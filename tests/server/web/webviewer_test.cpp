// The browser door of the server window in this process, with real WebSocket clients on
// loopback: the token's 403, the first full frame equal to the server's screen, diffs after
// output, wide characters and combining marks, and browsers that send bad frames, too much, or
// never read, each dropped alone.
#include "server/web/httprequest.h"
#include "server/web/webframe.h"
#include "tests/server/web/webfixture.h"

#include <QJsonArray>

namespace tidewire::test {
namespace {

TEST_F(WebViewer, WithoutTheRightTokenInTheQueryARequestGets403AndNothingElse)
{
    const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";
    const std::string requests[] = {
        "GET / HTTP/1.1\r\n\r\n",
        "GET /?token=ffffffffffffffffffffffffffffffff HTTP/1.1\r\n\r\n",
        "GET /?token=" + kToken.substr(0, 31) + " HTTP/1.1\r\n\r\n",
        "GET /?token=" + kToken + "0 HTTP/1.1\r\n\r\n",
        "GET /" + kToken + " HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\nCookie: token=" + kToken + "\r\n\r\n",
        "GET /socket HTTP/1.1\r\n" + upgrade,
        "GET /socket?token=" + kToken.substr(1) + "0 HTTP/1.1\r\n" + upgrade,
        "GET /viewer.js HTTP/1.1\r\n\r\n",
    };
    for (const std::string& request : requests)
        EXPECT_EQ(httpResponse(403, "Forbidden"), exchange(request)) << request;

    Browser wrong("token=0");
    ASSERT_TRUE(pumpUntil([&] { return wrong.closed || wrong.socket.error() != QAbstractSocket::UnknownSocketError; }));
    EXPECT_TRUE(wrong.messages.isEmpty());
    EXPECT_EQ(0u, view->GetWebViewer()->viewers());

    const std::string page = exchange("GET /?token=" + kToken + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(0u, page.rfind("HTTP/1.1 200 OK\r\n", 0)) << page.substr(0, 200);
    EXPECT_NE(std::string::npos, page.find("new WebSocket(")) << "the script is in the page";
    EXPECT_NE(std::string::npos, page.find(".line.dw")) << "the style sheet is in the page";
}

TEST_F(WebViewer, TheFirstFrameIsTheServersScreenAndADiffFollowsOutput)
{
    deviceWrite("\x1b[2J\x1b[HHello\r\n\x1b#6Wide\r\n\x1b[7mInverse\x1b[m\r\n\x1b(0lqk\x1b(B");
    ASSERT_TRUE(pumpUntil([&] { return serverLine(3).rfind("???", 0) == 0; })) << serverLine(3);

    Browser browser;
    ASSERT_TRUE(pumpUntil([&] { return !browser.messages.isEmpty(); }));
    const tidewire::host::ScreenCells screen = serverScreen();
    EXPECT_EQ(encodeFullFrame(screen), browser.messages[0].toStdString());
    const QJsonObject full = browser.message(0);
    EXPECT_EQ("full", full["type"].toString());
    EXPECT_EQ(80, full["cols"].toInt());
    EXPECT_EQ(24, full["rows"].toInt());
    const QJsonArray lines = full["lines"].toArray();
    ASSERT_EQ(24, lines.size());
    EXPECT_TRUE(lines[0]["text"].toString().startsWith("Hello   "));
    EXPECT_EQ(80, lines[0]["text"].toString().size());
    EXPECT_EQ(1, lines[1]["kind"].toInt()) << "double width";
    EXPECT_EQ(QJsonArray({QJsonArray({7, 8}), QJsonArray({73, 0})}), lines[2]["runs"].toArray()) << "inverse";
    EXPECT_TRUE(lines[3]["text"].toString().startsWith(QString::fromUtf8("\u250c\u2500\u2510"))) << "DEC graphics";
    EXPECT_EQ(QJsonArray({3, 3, true}), full["cursor"].toArray());

    deviceWrite("\x1b[6;1HWorld");
    ASSERT_TRUE(pumpUntil([&] { return browser.messages.size() >= 2; }));
    const QJsonObject diff = browser.message(browser.messages.size() - 1);
    EXPECT_EQ("diff", diff["type"].toString());
    ASSERT_EQ(1, diff["lines"].toArray().size());
    EXPECT_EQ(5, diff["lines"][0]["row"].toInt());
    EXPECT_TRUE(diff["lines"][0]["text"].toString().startsWith("World   "));
    EXPECT_EQ(QJsonArray({5, 5, true}), diff["cursor"].toArray());
}

TEST_F(WebViewer, BrokenAndOversizedFramesDropThatBrowserAlone)
{
    Browser watching, oversized;
    RawClient broken;
    ASSERT_TRUE(broken.connected);
    broken.sendHandshake();
    waitForViewers(3);
    ASSERT_TRUE(pumpUntil([&] { return oversized.socket.state() == QAbstractSocket::ConnectedState; }));

    oversized.socket.sendTextMessage(QString(70 * 1024, QChar(u'x')));
    broken.send(std::string("\x8f\x80\0\0\0\0", 6));  // an unknown opcode
    ASSERT_TRUE(pumpUntil([&] { return oversized.closed; }));
    waitForViewers(1);

    const int before = int(watching.messages.size());
    deviceWrite("still here");
    ASSERT_TRUE(pumpUntil([&] { return watching.messages.size() > before && watching.messages.back().contains("still here"); }));
    EXPECT_FALSE(watching.closed);
}

TEST_F(WebViewer, ABrowserThatNeverReadsIsDroppedAloneWhileTheOtherGetsEveryScreen)
{
    Browser watching;
    RawClient stalled;
    ASSERT_TRUE(stalled.connected);
    stalled.sendHandshake();
    waitForViewers(2);

    // In lock-step: the next screen only once the reading browser has shown the last.
    for (int round = 0; view->GetWebViewer()->viewers() == 2; ++round) {
        ASSERT_LT(round, 100000) << "the browser that never reads was never dropped";
        std::string screen = "\x1b[H";
        const std::string mark = "round " + std::to_string(round);
        for (int row = 0; row < 24; ++row)
            screen += "\x1b[" + std::to_string(row + 1) + ";1H" + mark + std::string(60, char('a' + (round + row) % 26));
        deviceWrite(screen);
        ASSERT_TRUE(pumpUntil([&] { return !watching.messages.isEmpty() && watching.messages.back().contains(QString::fromStdString(mark)); }))
            << mark;
    }
    EXPECT_FALSE(watching.closed);
    EXPECT_EQ(1u, view->GetWebViewer()->viewers());
}

TEST_F(WebViewer, FramesCarryWideCharactersAndCombiningMarksInUtf8)
{
    view->OnEncoding(true);
    // A wide character, a letter with two marks, an emoji, then a plain letter.
    deviceWrite("\x1b[2J\x1b[H\xe4\xb8\xad" "e\xcc\x81\xcc\xa3" "\xf0\x9f\x98\x80" "z");
    ASSERT_TRUE(pumpUntil([&] { return serverLine(0).find('z') != std::string::npos; })) << serverLine(0);

    Browser browser;
    ASSERT_TRUE(pumpUntil([&] { return !browser.messages.isEmpty(); }));
    const QJsonObject line = browser.message(0)["lines"][0].toObject();
    EXPECT_TRUE(line["text"].toString().startsWith(QString::fromUtf8("\u4e2d e\U0001F600 z"))) << line["text"].toString().toStdString();
    EXPECT_EQ(QJsonArray({0, 3}), line["wide"].toArray());
    EXPECT_EQ(QJsonArray({QJsonArray({2, QString::fromUtf8("\u0301\u0323")})}), line["marks"].toArray());
    EXPECT_EQ(QString::fromUtf8("\u4e2de\u0301\u0323\U0001F600z"), shownLines(serverScreen())[0].trimmed());
}

TEST_F(WebViewer, FramesCarryTheDecCharactersAsUnicode)
{
    // DEC Multinational: 0xA8 is the currency sign, 0xD7 the OE ligature; 0xE9 is e acute in both.
    deviceWrite("\x1b[2J\x1b[H\x1b[62;1\"p\xa8\xd7\xe9!");
    ASSERT_TRUE(pumpUntil([&] { return serverLine(0).find('!') != std::string::npos; })) << serverLine(0);
    Browser browser;
    ASSERT_TRUE(pumpUntil([&] { return !browser.messages.isEmpty(); }));
    EXPECT_TRUE(browser.message(0)["lines"][0]["text"].toString().startsWith(QString::fromUtf8("\u00a4\u0152\u00e9!")))
        << browser.message(0)["lines"][0]["text"].toString().toStdString();
}

}  // namespace
}  // namespace tidewire::test
