// The raw socket, the expected drawing of a screen, and the chromium driver.
#include "tests/server/web/webfixture.h"

#include <QElapsedTimer>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidewire::test {

using tidewire::host::ScreenCellWidth;
using tidewire::host::ScreenCells;
using tidewire::host::ScreenLineKind;

RawClient::RawClient()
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

RawClient::~RawClient() { ::close(m_fd); }

void RawClient::send(const std::string& bytes) const
{
    ASSERT_EQ(ssize_t(bytes.size()), ::write(m_fd, bytes.data(), bytes.size()));
}

void RawClient::sendHandshake() const
{
    send("GET /socket?token=" + kToken + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
         "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

namespace {

std::size_t shownCells(const tidewire::host::ScreenLine& line)
{
    return line.kind == ScreenLineKind::Single ? line.cells.size() : line.cells.size() / 2;
}

}  // namespace

QStringList shownLines(const ScreenCells& screen)
{
    QStringList lines;
    for (const auto& line : screen.lines) {
        std::u32string text;
        for (std::size_t col = 0; col < shownCells(line); ++col)
            if (line.cells[col].width != ScreenCellWidth::WideTail)
                text += line.cells[col].ch + line.cells[col].marks;
        lines << QString::fromStdU32String(text);
    }
    return lines;
}

QJsonArray shownAttributes(const ScreenCells& screen)
{
    QJsonArray lines;
    for (int row = 0; row < screen.rows(); ++row) {
        const auto& line = screen.lines[std::size_t(row)];
        QJsonArray cells;
        for (std::size_t col = 0; col < shownCells(line); ++col) {
            // The right half of a wide character is drawn with its left.
            const std::size_t lead = line.cells[col].width == ScreenCellWidth::WideTail && col > 0 ? col - 1 : col;
            int attrs = line.cells[lead].attrs & 31;
            const bool atCursor = screen.cursorVisible && screen.cursorRow == row && int(lead) == screen.cursorCol;
            cells.append(atCursor ? attrs ^ 8 : attrs);  // the cursor's cell is drawn inverted
        }
        lines.append(cells);
    }
    return lines;
}

QJsonValue at(QJsonValue value, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        value = value.toObject().value(QLatin1String(key));
    return value;
}

bool Chromium::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty();
}

Chromium::Chromium(const QString& url) : m_url(url)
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

Chromium::~Chromium()
{
    ::close(m_toChromium[1]);  // chromium ends when its pipe closes
    if (!m_process.waitForFinished(20000))
        m_process.kill();
    m_process.waitForFinished();
    ::close(m_fromChromium[0]);
}

int Chromium::send(const QString& method, const QJsonObject& params, bool inPage)
{
    QJsonObject message {{"id", ++m_lastId}, {"method", method}, {"params", params}};
    if (inPage)
        message["sessionId"] = m_session;
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
    EXPECT_EQ(bytes.size(), ::write(m_toChromium[1], bytes.constData(), bytes.size()));
    return m_lastId;
}

QJsonObject Chromium::answer(int id)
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

bool Chromium::open()
{
    QElapsedTimer clock;  // asked again as each answer comes, for at most a minute
    clock.start();
    QString page;
    while (page.isEmpty() && clock.elapsed() < 60000) {
        const QJsonArray targets = at(answer(send("Target.getTargets")), {"result", "targetInfos"}).toArray();
        for (const QJsonValue target : targets)
            if (at(target, {"type"}).toString() == "page" && at(target, {"url"}).toString().startsWith("http://127.0.0.1:"))
                page = at(target, {"targetId"}).toString();
    }
    if (page.isEmpty())
        return false;
    const QJsonObject attach {{"targetId", page}, {"flatten", true}};
    m_session = at(answer(send("Target.attachToTarget", attach)), {"result", "sessionId"}).toString();
    return !m_session.isEmpty();
}

QJsonValue Chromium::evaluate(const QString& expression)
{
    const QJsonObject params {{"expression", expression}, {"returnByValue", true}};
    return at(answer(send("Runtime.evaluate", params, true)), {"result", "result", "value"});
}

QJsonValue Chromium::evaluateUntil(const QString& expression, const QJsonValue& expected)
{
    QElapsedTimer clock;
    clock.start();
    QJsonValue value = evaluate(expression);
    while (value != expected && clock.elapsed() < 60000)
        value = evaluate(expression);
    return value;
}

void Chromium::press(const QString& key, const QString& code, int keyCode, int modifiers, const QString& text)
{
    QJsonObject event {{"type", "keyDown"}, {"key", key}, {"code", code}, {"windowsVirtualKeyCode", keyCode},
                       {"modifiers", modifiers}};
    if (!text.isEmpty())
        event["text"] = text;
    answer(send("Input.dispatchKeyEvent", event, true));
    event["type"] = "keyUp";
    event.remove("text");
    answer(send("Input.dispatchKeyEvent", event, true));
}

QString Chromium::linesExpression()
{
    return QStringLiteral("[...document.querySelectorAll('#screen .line')].map(e => e.textContent)");
}

QString Chromium::attributesExpression()
{
    // Bold, underline and blink by class; reverse where the cell's background is not the page's;
    // invisible where the ink is transparent. A span covers as many cells as its width says.
    return QStringLiteral(
        "(() => { const back = document.body.style.backgroundColor;"
        " return [...document.querySelectorAll('#screen .line')].map(line => { const out = [];"
        "  for (const span of line.querySelectorAll('span.inner > span')) {"
        "   const c = span.classList;"
        "   const a = (c.contains('b') ? 1 : 0) | (c.contains('u') ? 2 : 0) | (c.contains('k') ? 4 : 0)"
        "     | (span.style.backgroundColor !== back ? 8 : 0) | (span.style.color === 'transparent' ? 16 : 0);"
        "   const cells = span.style.width ? parseInt(span.style.width) : Array.from(span.textContent).length;"
        "   for (let i = 0; i < cells; ++i) out.push(a);"
        "  } return out; }); })()");
}

}  // namespace tidewire::test
