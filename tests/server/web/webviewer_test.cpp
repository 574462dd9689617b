// The browser door of the server window in this process, with real WebSocket clients on
// loopback: the token's 403, the first full frame equal to the server's screen, diffs after
// output, and browsers that send bad frames, too much, or never read, each dropped alone.
#include "components/host/screencells.h"
#include "server/bkvt100servapp.h"
#include "server/bkvt100servview.h"
#include "server/mainfrm.h"
#include "server/web/httprequest.h"
#include "server/web/webframe.h"
#include "tests/server/inprocess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QStandardPaths>
#include <QWebSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

constexpr quint16 kPort = 8023;
const std::string kToken = "00112233445566778899aabbccddeeff";

// A browser's WebSocket with every text message it got.
struct Browser {
    explicit Browser(const std::string& query = "token=" + kToken)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) { messages << text; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(kPort) + "/socket?" + query)));
    }
    QJsonObject message(int index) const { return QJsonDocument::fromJson(messages[index].toUtf8()).object(); }
    QWebSocket socket;
    QStringList messages;
    bool closed = false;
};

// A socket of our own for what a browser would never send; its receive buffer kept small, so
// the server's frames back up once it stops reading.
class RawClient {
public:
    RawClient()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(kPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    void send(const std::string& bytes) const { ASSERT_EQ(ssize_t(bytes.size()), ::write(m_fd, bytes.data(), bytes.size())); }
    void sendHandshake() const
    {
        send("GET /socket?token=" + kToken + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
             "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    }
    bool connected = false;

private:
    int m_fd = -1;
};

class WebViewer : public ServerWindowTest {
protected:
    void SetUp() override
    {
        ServerWindowTest::SetUp();
        setenv("TIDEWIRE_WEB_FOLDER", TIDEWIRE_BUILD_WEB_FOLDER, 1);  // the test program is not in bin/
        ASSERT_NO_FATAL_FAILURE(startWindow("[Web]\nPort=" + std::to_string(kPort) + "\nToken=" + kToken + "\n"));
        ASSERT_NE(view->GetWebViewer(), nullptr);
    }
    void TearDown() override
    {
        ServerWindowTest::TearDown();
        unsetenv("TIDEWIRE_WEB_FOLDER");
    }

    tidewire::host::ScreenCells serverScreen() const
    {
        return tidewire::host::decodeScreenCells(view->GetTerminal()->ScreenCells()).value_or(tidewire::host::ScreenCells {});
    }
    std::string serverLine(int row) const
    {
        const auto screen = serverScreen();
        if (row >= screen.rows())
            return {};
        std::string text;
        for (const auto& cell : screen.lines[row].cells)
            text += cell.ch < 0x80 ? static_cast<char>(cell.ch) : '?';
        return text;
    }
    // Everything the door answers to `request`, up to its close.
    static std::string exchange(const std::string& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), kPort);
        EXPECT_TRUE(pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request.data(), qint64(request.size()));
        std::string got;
        pumpUntil([&] {
            got += socket.readAll().toStdString();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
        return got + socket.readAll().toStdString();
    }
    void waitForViewers(std::size_t count)
    {
        ASSERT_TRUE(pumpUntil([&] { return view->GetWebViewer()->viewers() == count; }))
            << view->GetWebViewer()->viewers() << " viewers, not " << count;
    }
};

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

// The server's screen as a browser should show it: each line's characters, half of them on a
// double-width line.
QStringList shownLines(const tidewire::host::ScreenCells& screen)
{
    QStringList lines;
    for (const auto& line : screen.lines) {
        const std::size_t shown = line.kind == tidewire::host::ScreenLineKind::Single ? line.cells.size() : line.cells.size() / 2;
        std::u32string text;
        for (std::size_t col = 0; col < shown; ++col)
            text += line.cells[col].ch;
        lines << QString::fromStdU32String(text);
    }
    return lines;
}

// What `keys` lead to inside a message.
QJsonValue at(QJsonValue value, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        value = value.toObject().value(QLatin1String(key));
    return value;
}

// Headless chromium driven through its DevTools pipe (messages on its fds 3 and 4, each ended by
// a NUL): it opens the page; the test asks the page for its grid's text, again as each answer comes.
class Chromium {
public:
    explicit Chromium(const QString& url)
    {
        if (pipe2(m_toChromium, O_CLOEXEC) != 0 || pipe2(m_fromChromium, O_CLOEXEC) != 0)
            return;
        fcntl(m_fromChromium[0], F_SETFL, O_NONBLOCK);
        QStringList arguments {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                               "--disable-component-update", "--disable-sync", "--user-data-dir=" + m_profile.path(),
                               "--remote-debugging-pipe"};
        if (geteuid() == 0)
            arguments << "--no-sandbox";  // chromium refuses to run as root inside its sandbox
        m_process.setArguments(arguments << url);
        m_process.setProgram(QStringLiteral("chromium"));
        m_process.setChildProcessModifier([this] {
            dup2(m_toChromium[0], 3);
            dup2(m_fromChromium[1], 4);
        });
        m_process.start();
        ::close(m_toChromium[0]);
        ::close(m_fromChromium[1]);
    }
    ~Chromium()
    {
        ::close(m_toChromium[1]);  // chromium ends when its pipe closes
        if (!m_process.waitForFinished(20000))
            m_process.kill();
        m_process.waitForFinished();
        ::close(m_fromChromium[0]);
    }
    // Sends a DevTools command; its id.
    int send(const QString& method, const QJsonObject& params = {}, const QString& session = {})
    {
        QJsonObject message {{"id", ++m_lastId}, {"method", method}, {"params", params}};
        if (!session.isEmpty())
            message["sessionId"] = session;
        const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        EXPECT_EQ(bytes.size(), ::write(m_toChromium[1], bytes.constData(), bytes.size()));
        return m_lastId;
    }
    // The answer to command `id` once it came (the event loop runs meanwhile); empty at the time-out.
    QJsonObject answer(int id)
    {
        QJsonObject found;
        InProcessServer::pumpUntil([&] {
            char chunk[65536];
            for (ssize_t got; (got = ::read(m_fromChromium[0], chunk, sizeof chunk)) > 0;)
                m_received.append(chunk, got);
            for (qsizetype end; (end = m_received.indexOf('\0')) >= 0; m_received.remove(0, end + 1)) {
                const QJsonObject message = QJsonDocument::fromJson(m_received.left(end)).object();
                if (message["id"].toInt() == id)
                    found = message;
            }
            return !found.isEmpty();
        }, 60000);
        return found;
    }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    int m_toChromium[2] {-1, -1};
    int m_fromChromium[2] {-1, -1};
    QByteArray m_received;
    int m_lastId = 0;
};

TEST_F(WebViewer, ARealBrowsersGridIsTheServersScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "no chromium (scripts/common.sh installs it)";
    deviceWrite("\x1b[2J\x1b[HHello <&> \x1b[1mbold\x1b[m\r\n\x1b#6Wide line\r\n\x1b[7mInverse\x1b[m\r\n"
                "\x1b(0lqqk\x1b(B\r\n\xe9t\xe9\x1b[24;70Hbottom");
    ASSERT_TRUE(pumpUntil([&] { return serverLine(23).find("bottom") != std::string::npos; }));
    const QStringList expected = shownLines(serverScreen());

    Chromium chromium(QString::fromStdString("http://127.0.0.1:" + std::to_string(kPort) + "/?token=" + kToken));
    QElapsedTimer clock;  // asked again as each answer comes, for at most a minute
    clock.start();
    QString page;
    while (page.isEmpty() && clock.elapsed() < 60000) {
        const QJsonArray targets = at(chromium.answer(chromium.send("Target.getTargets")), {"result", "targetInfos"}).toArray();
        for (const QJsonValue target : targets)
            if (at(target, {"type"}).toString() == "page" && at(target, {"url"}).toString().contains("token="))
                page = at(target, {"targetId"}).toString();
    }
    ASSERT_FALSE(page.isEmpty()) << "chromium showed no page";
    const QJsonObject attach {{"targetId", page}, {"flatten", true}};
    const QString session = at(chromium.answer(chromium.send("Target.attachToTarget", attach)), {"result", "sessionId"}).toString();
    ASSERT_FALSE(session.isEmpty());
    const QJsonObject evaluate {{"expression", "[...document.querySelectorAll('#screen .line')].map(e => e.textContent)"},
                                {"returnByValue", true}};
    QStringList shown;
    while (shown != expected && clock.elapsed() < 120000) {
        shown.clear();
        const QJsonObject answer = chromium.answer(chromium.send("Runtime.evaluate", evaluate, session));
        for (const QJsonValue line : at(answer, {"result", "result", "value"}).toArray())
            shown << line.toString();
    }
    EXPECT_EQ(expected, shown);
}

}  // namespace
}  // namespace tidewire::test
