// What the browser door's window tests share: the server window with its door on port 8023 (in a
// network namespace of the test's own), WebSocket clients standing for browsers, a raw socket for
// what no browser sends, and headless chromium driven through its DevTools pipe.
#pragma once

#include "components/host/screencells.h"
#include "server/bkvt100servview.h"
#include "tests/server/inprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace tidewire::test {

inline constexpr quint16 kPort = 8023;
inline const std::string kToken = "00112233445566778899aabbccddeeff";

// A browser's WebSocket with every text message it got.
struct Browser {
    explicit Browser(const std::string& query = "token=" + kToken)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) { messages << text; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(kPort) + "/socket?" + query)));
    }
    QJsonObject message(int index) const { return QJsonDocument::fromJson(messages[index].toUtf8()).object(); }
    // A key as the page sends it (KeyboardEvent's key and code; modifiers as "shift", "ctrl"...).
    void sendKey(const QString& key, const QString& code, const QStringList& modifiers = {})
    {
        QJsonObject message {{"type", "key"}, {"key", key}, {"code", code}};
        for (const QString& modifier : modifiers)
            message[modifier] = true;
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    // Runs the loop until the server answered a ping sent after everything before it.
    bool roundTrip()
    {
        bool ponged = false;
        const auto connection = QObject::connect(&socket, &QWebSocket::pong, [&] { ponged = true; });
        socket.ping();
        const bool done = InProcessServer::pumpUntil([&] { return ponged; });
        QObject::disconnect(connection);
        return done;
    }
    QWebSocket socket;
    QStringList messages;
    bool closed = false;
};

// A socket of our own for what a browser would never send; its receive buffer kept small, so
// the server's frames back up once it stops reading.
class RawClient {
public:
    RawClient();
    ~RawClient();
    void send(const std::string& bytes) const;
    void sendHandshake() const;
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
        ASSERT_NO_FATAL_FAILURE(startWindow("[Web]\nPort=" + std::to_string(kPort) + "\nToken=" + kToken + "\n" + moreIni()));
        ASSERT_NE(view->GetWebViewer(), nullptr);
    }
    // More of server.ini after [Web]'s port and token (more [Web] keys first).
    virtual std::string moreIni() const { return {}; }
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
        return exchange(socket, request);
    }
    // The same on a socket already connected.
    static std::string exchange(QTcpSocket& socket, const std::string& request)
    {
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


// The server's screen as a browser should show it: each line's characters, half of them on a
// double-width line; a wide character once, combining marks after their character.
QStringList shownLines(const tidewire::host::ScreenCells& screen);
// Per line, each shown cell's attributes (bold, underline, blink, reverse, invisible).
QJsonArray shownAttributes(const tidewire::host::ScreenCells& screen);
// What `keys` lead to inside a message.
QJsonValue at(QJsonValue value, std::initializer_list<const char*> keys);

// Headless chromium driven through its DevTools pipe (messages on its fds 3 and 4, each ended by
// a NUL), on one page of the door.
class Chromium {
public:
    // Whether the machine has it (scripts/common.sh installs it).
    static bool available();
    explicit Chromium(const QString& url);
    ~Chromium();
    // Finds the page and attaches to it; false when chromium showed none within a minute.
    bool open();
    // The value of a JavaScript expression in the page.
    QJsonValue evaluate(const QString& expression);
    // Evaluates again as each answer comes until it equals `expected` (at most a minute); the
    // last value.
    QJsonValue evaluateUntil(const QString& expression, const QJsonValue& expected);
    // A key pressed and let go in the page. `modifiers`: Alt 1, Ctrl 2, Meta 4, Shift 8.
    void press(const QString& key, const QString& code, int keyCode, int modifiers = 0, const QString& text = {});
    // The grid's lines as the page shows them, and each cell's attributes read from its drawing.
    static QString linesExpression();
    static QString attributesExpression();

private:
    int send(const QString& method, const QJsonObject& params = {}, bool inPage = false);
    QJsonObject answer(int id);

    QTemporaryDir m_profile;
    QProcess m_process;
    int m_toChromium[2] {-1, -1};
    int m_fromChromium[2] {-1, -1};
    QByteArray m_received;
    int m_lastId = 0;
    QString m_url;
    QString m_session;
};

}  // namespace tidewire::test
