// The browser door: an HTTP listener that serves the page and takes WebSockets, both only for a
// request whose query carries the token (any other gets 403 and nothing else), and the frames
// every browser watching gets: the whole screen once, then what changed, at most 30 a second,
// read from the server's own terminal. The cost is bounded by frames, whatever the device's rate.
//
// Principles of operation: a new TCP connection's request head is peeked at, not read, so a
// WebSocket request can be handed to QWebSocketServer whole; a plain request is answered and
// closed. Every 34 ms while somebody watches, the screen's cells are taken (see
// CVt::ScreenCells) and compared with the last ones: new browsers get a full frame, the others the
// change. A browser is dropped alone when it sends what a WebSocket may not (QWebSocket closes it),
// a message over 64 KiB, or leaves more than kMaxBacklog bytes unread.
#pragma once

#include "components/host/screencells.h"
#include "server/web/websettings.h"

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;
class QWebSocket;

class CWebViewer : public QObject {
public:
    // The screen's cells in their byte form, empty while there is no screen.
    using ScreenSource = std::function<std::string()>;
    static constexpr int kFrameIntervalMs = 34;
    static constexpr quint64 kMaxMessage = 64 * 1024;
    static constexpr qint64 kMaxBacklog = 4 * 1024 * 1024;
    static constexpr int kHeadTimeoutMs = 10000;

    CWebViewer(WebSettings settings, std::string page, ScreenSource source, QObject* parent = nullptr);
    ~CWebViewer() override;

    // Opens the door on the settings' address and port; false with the cause in `error`.
    bool listen(std::string& error);
    quint16 port() const { return m_http.serverPort(); }
    std::size_t viewers() const { return m_viewers.size() + m_joining.size(); }

private:
    void takeConnections();
    void readHead(QTcpSocket* socket);
    void takeWebSockets();
    void sendFrames();
    void drop(QWebSocket* socket);

    WebSettings m_settings;
    std::string m_page;
    ScreenSource m_source;
    QTcpServer m_http;
    QWebSocketServer m_webSockets;
    QTimer m_frameTimer;
    std::vector<QWebSocket*> m_viewers;  // have the last frame; owned, deleted later
    std::vector<QWebSocket*> m_joining;  // wait for their first full frame
    std::string m_lastBytes;
    std::optional<tidewire::host::ScreenCells> m_last;
};

// The door of server.ini's [Web] settings; none when they keep it closed, when the page cannot be
// read or the port not taken (both said on standard error).
std::unique_ptr<CWebViewer> OpenWebViewer(CWebViewer::ScreenSource source, QObject* parent);
