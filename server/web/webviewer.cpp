// The browser door's connections and frames.
#include "server/web/webviewer.h"

#include "server/web/httprequest.h"
#include "server/web/webframe.h"
#include "server/web/webpage.h"
#include "server/web/webtls.h"

#include <QHostAddress>
#include <QSslServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>
#include <utility>
#include <cstdio>

using tidewire::host::ScreenCells;

namespace {

// Sends `response` and closes once it is out.
void answer(QTcpSocket* socket, const std::string& response)
{
    socket->readAll();
    socket->write(response.data(), static_cast<qint64>(response.size()));
    socket->disconnectFromHost();
}

}  // namespace

CWebViewer::CWebViewer(WebSettings settings, std::string page, ScreenSource source, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_page(std::move(page)), m_source(std::move(source)),
      m_webSockets(QStringLiteral("Tidewire"), QWebSocketServer::NonSecureMode)
{
    QObject::connect(&m_webSockets, &QWebSocketServer::newConnection, this, [this] { takeWebSockets(); });
    m_frameTimer.setInterval(kFrameIntervalMs);
    m_clock.start();
    QObject::connect(&m_frameTimer, &QTimer::timeout, this, [this] { sendFrames(); });
}

CWebViewer::~CWebViewer()
{
    // Taken out first: a socket's end, signalled while it is deleted, finds no viewer to drop.
    const std::vector<Viewer> leaving = std::exchange(m_viewers, {});
    for (const Viewer& viewer : leaving) {
        if (m_log)
            m_log->viewerLeft(viewer.address, viewer.port, CloseReason::Closed);
        delete viewer.socket;
    }
}

bool CWebViewer::listen(std::string& error)
{
    const QHostAddress address = m_settings.address.empty() ? QHostAddress(QHostAddress::AnyIPv4)
                                                            : QHostAddress(QString::fromStdString(m_settings.address));
    if (address.isNull()) {
        error = "\"" + m_settings.address + "\" is no address";
        return false;
    }
    if (m_settings.cert.empty() && m_settings.key.empty()) {
        m_http = std::make_unique<QTcpServer>();
    } else {
        // Given files make it HTTPS or nothing: a plain request never gets through.
        const std::optional<QSslConfiguration> tls = LoadWebTls(m_settings.cert, m_settings.key, error);
        if (!tls) {
            error = "HTTPS: " + error;
            return false;
        }
        auto secure = std::make_unique<QSslServer>();
        secure->setSslConfiguration(*tls);
        secure->setHandshakeTimeout(kHeadTimeoutMs);
        m_http = std::move(secure);
    }
    QObject::connect(m_http.get(), &QTcpServer::pendingConnectionAvailable, this, [this] { takeConnections(); });
    if (!m_http->listen(address, static_cast<quint16>(m_settings.port))) {
        error = m_http->errorString().toStdString();
        m_http.reset();
        return false;
    }
    return true;
}

quint16 CWebViewer::port() const
{
    return m_http ? m_http->serverPort() : 0;
}

bool CWebViewer::secure() const
{
    return qobject_cast<const QSslServer*>(m_http.get()) != nullptr;
}

void CWebViewer::takeConnections()
{
    while (QTcpSocket* socket = m_http->nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(QStringLiteral("headDeadline"));
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kHeadTimeoutMs);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHead(socket); });
        if (socket->bytesAvailable() > 0)
            readHead(socket);
    }
}

void CWebViewer::readHead(QTcpSocket* socket)
{
    const QByteArray peeked = socket->peek(static_cast<qint64>(kMaxHttpHead));
    const std::string_view received(peeked.constData(), static_cast<std::size_t>(peeked.size()));
    const std::size_t end = httpHeadEnd(received);
    if (end == std::string_view::npos) {
        if (received.size() >= kMaxHttpHead) {
            QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            answer(socket, httpResponse(431, "Request Header Fields Too Large"));
        }
        return;
    }
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    delete socket->findChild<QTimer*>(QStringLiteral("headDeadline"));

    const std::optional<HttpRequest> request = parseHttpHead(received.substr(0, end));
    if (!request)
        return answer(socket, httpResponse(400, "Bad Request"));
    // The token first: without it nothing else about the door is told, not even what exists.
    const std::optional<std::string> token = queryValue(request->query, "token");
    if (!token || !sameSecret(m_settings.token, *token))
        return answer(socket, httpResponse(403, "Forbidden"));
    if (request->method != "GET")
        return answer(socket, httpResponse(405, "Method Not Allowed"));
    if (request->path == "/socket" && request->upgradeToWebSocket) {
        QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBuffer);
        m_webSockets.handleConnection(socket);  // it reads the head we only peeked at
        return;
    }
    if (request->path == "/")
        return answer(socket, httpResponse(200, "OK", "text/html; charset=utf-8", m_page));
    answer(socket, httpResponse(404, "Not Found"));
}

void CWebViewer::takeWebSockets()
{
    while (QWebSocket* socket = m_webSockets.nextPendingConnection()) {
        socket->setMaxAllowedIncomingFrameSize(kMaxMessage);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessage);
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, socket](const QString& message) { type(socket, message); });
        Viewer viewer;
        viewer.socket = socket;
        viewer.address = socket->peerAddress().toString();
        viewer.port = socket->peerPort();
        viewer.connected = std::time(nullptr);
        if (m_log)
            m_log->viewerConnected(viewer.address, viewer.port);
        m_viewers.push_back(std::move(viewer));
    }
    if (!m_frameTimer.isActive()) {
        m_frameTimer.start();
        sendFrames();  // the first screen at once
    }
}

void CWebViewer::sendFrames()
{
    if (m_viewers.empty()) {
        m_frameTimer.stop();
        m_last.reset();
        m_lastBytes.clear();
        return;
    }
    sendScreen();
    tellTyping();
}

// A page leaves the keys to its browser until it is told it may type, and again once it may not.
void CWebViewer::tellTyping()
{
    for (Viewer& viewer : m_viewers)
        if (const bool may = mayType(viewer); may != viewer.toldMayType) {
            viewer.toldMayType = may;
            viewer.socket->sendTextMessage(may ? QStringLiteral("{\"type\":\"typing\",\"allowed\":true}")
                                               : QStringLiteral("{\"type\":\"typing\",\"allowed\":false}"));
        }
}

void CWebViewer::sendScreen()
{
    std::string bytes = m_source();
    const bool anyBehind = std::any_of(m_viewers.begin(), m_viewers.end(), [](const Viewer& v) { return v.needsFull; });
    if (bytes.empty() || (bytes == m_lastBytes && !anyBehind))
        return;
    std::optional<ScreenCells> now = tidewire::host::decodeScreenCells(bytes);
    if (!now)
        return;
    const std::string change = m_last ? encodeFrameChange(*m_last, *now) : std::string();
    std::string full;
    std::vector<QWebSocket*> stalled;
    for (Viewer& viewer : m_viewers) {
        if (viewer.socket->bytesToWrite() > kMaxQueued) {
            if (viewer.stalledSince < 0)
                viewer.stalledSince = m_clock.elapsed();
            else if (m_clock.elapsed() - viewer.stalledSince > kStallMs) {
                viewer.leaving = CloseReason::StoppedReading;
                stalled.push_back(viewer.socket);
            }
            viewer.needsFull = true;
            continue;
        }
        viewer.stalledSince = -1;
        if (viewer.needsFull && full.empty())
            full = encodeFullFrame(*now);
        const std::string& frame = viewer.needsFull ? full : change;
        if (!frame.empty()) {
            viewer.socket->sendTextMessage(QString::fromUtf8(frame.data(), static_cast<qsizetype>(frame.size())));
            viewer.sent += frame.size();
            ++viewer.frames;
        }
        viewer.needsFull = false;
    }
    for (QWebSocket* socket : stalled)
        socket->abort();  // its disconnected signal drops it
    m_last = std::move(now);
    m_lastBytes = std::move(bytes);
}

void CWebViewer::drop(QWebSocket* socket)
{
    const auto at = std::find_if(m_viewers.begin(), m_viewers.end(), [socket](const Viewer& v) { return v.socket == socket; });
    if (at != m_viewers.end()) {
        if (m_log)
            m_log->viewerLeft(at->address, at->port, at->leaving);
        m_viewers.erase(at);
        socket->deleteLater();
    }
}

CWebViewer::Viewer* CWebViewer::find(const QString& address, UINT port)
{
    const auto at = std::find_if(m_viewers.begin(), m_viewers.end(),
                                 [&](const Viewer& v) { return v.port == port && v.address == address; });
    return at == m_viewers.end() ? nullptr : &*at;
}

bool CWebViewer::mayType(Viewer& viewer)
{
    viewer.typing.policyAllows = m_keyboard.policyAllows && m_keyboard.policyAllows(viewer.address.toStdString());
    return m_settings.browsersMayType && m_keyboard.encode && viewer.typing.mayType();
}

void CWebViewer::type(QWebSocket* socket, const QString& message)
{
    const auto at = std::find_if(m_viewers.begin(), m_viewers.end(), [socket](const Viewer& v) { return v.socket == socket; });
    if (at == m_viewers.end() || !mayType(*at))
        return;
    const std::optional<BrowserKey> key = parseBrowserKey(message.toStdString());
    const std::optional<QtKeyPress> press = key ? qtKeyPressOf(*key) : std::nullopt;
    if (!press)
        return;
    const std::string bytes = m_keyboard.encode(*press);
    if (!bytes.empty() && m_keyboard.write(bytes)) {
        at->typing.typed += bytes.size();
        if (m_log)
            m_log->viewerTyped(at->address, at->port, bytes);
    }
}

std::vector<ConnectionRow> CWebViewer::rows()
{
    std::vector<ConnectionRow> rows;
    rows.reserve(m_viewers.size());
    // A browser's refused keys are dropped whole, so it only types or does not ("0x17 only" is
    // for the clients' redraw request).
    for (Viewer& viewer : m_viewers)
        rows.push_back({viewer.address, viewer.port, viewer.connected, viewer.sent, viewer.socket->bytesToWrite(),
                        mayType(viewer) ? QStringLiteral("yes") : QStringLiteral("no"), viewer.typing.typed,
                        QStringLiteral("web"), QStringLiteral("%1 frames").arg(viewer.frames)});
    return rows;
}

bool CWebViewer::setTyping(const QString& address, UINT port, TypingOverride choice)
{
    Viewer* viewer = find(address, port);
    if (viewer)
        viewer->typing.override = choice;
    return viewer != nullptr;
}

bool CWebViewer::disconnectViewer(const QString& address, UINT port)
{
    Viewer* viewer = find(address, port);
    if (!viewer)
        return false;
    // The page is told not to come back; its row goes at once, its connection once closed (or,
    // if it never answers the close, a while later).
    QWebSocket* socket = viewer->socket;
    if (m_log)
        m_log->viewerLeft(viewer->address, viewer->port, CloseReason::Disconnected);
    m_viewers.erase(m_viewers.begin() + (viewer - m_viewers.data()));
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kStallMs, socket, [socket] { socket->abort(); });
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Disconnected"));
    return true;
}

std::unique_ptr<CWebViewer> OpenWebViewer(WebSettings settings, CWebViewer::ScreenSource source, QObject* parent,
                                          std::string& error)
{
    std::string missing;
    std::string page = LoadWebPage(missing);
    if (page.empty()) {
        error = "cannot read " + missing;
        return nullptr;
    }
    const int port = settings.port;
    auto viewer = std::make_unique<CWebViewer>(std::move(settings), std::move(page), std::move(source), parent);
    if (!viewer->listen(error)) {
        error = "cannot listen on port " + std::to_string(port) + ": " + error;
        return nullptr;
    }
    return viewer;
}

std::unique_ptr<CWebViewer> OpenWebViewer(CWebViewer::ScreenSource source, QObject* parent)
{
    WebSettings settings = LoadWebSettings();
    if (settings.port == 0)
        return nullptr;
    std::string error;
    auto viewer = OpenWebViewer(std::move(settings), std::move(source), parent, error);
    if (!viewer)
        std::fprintf(stderr, "Web Viewer: %s\n", error.c_str());
    return viewer;
}
