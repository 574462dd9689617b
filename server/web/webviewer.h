// The browser door: an HTTP listener that serves the page and takes WebSockets, both only for a
// request whose query carries the token (any other gets 403 and nothing else), and the frames
// every browser watching gets: the whole screen once, then what changed, at most 30 a second,
// read from the server's own terminal. The cost is bounded by frames, whatever the device's rate.
//
// Principles of operation: a new TCP connection's request head is peeked at, not read, so a
// WebSocket request can be handed to QWebSocketServer whole; a plain request is answered and
// closed. Every 34 ms while somebody watches, the screen's cells are taken (see
// CVt::ScreenCells) and compared with the last ones: new browsers get a full frame, the others the
// change. A browser that has more than kMaxQueued bytes still to take gets nothing more until it
// takes them, then a full frame, so a slow link costs bounded memory and sees the screen as it is
// now; one that takes nothing for kStallMs is dropped. So is one that sends what a WebSocket may
// not (QWebSocket closes it) or a message over 64 KiB; each alone, the others go on. With a
// certificate and key the listener is a QSslServer: connections come after their handshake, and
// what they say is read as above. A browser's key messages are its KeyboardEvents; let through,
// they go to the device as the terminal's keyboard encodes them (see CVt::KeyBytes); refused,
// they are dropped whole. A page is told {"type":"typing","allowed":...} when its answer changes
// (it starts as not allowed), so a watching page leaves the keys to its browser.
#pragma once

#include "components/host/screencells.h"
#include "server/clientsocket.h"
#include "server/connectionrow.h"
#include "server/history/devicelog.h"
#include "server/web/browserkey.h"
#include "server/typing/clienttyping.h"
#include "server/web/websettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>

#include <ctime>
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
    static constexpr qint64 kMaxQueued = 128 * 1024;
    static constexpr int kSendBuffer = 128 * 1024;  // the kernel's share of a browser's backlog
    static constexpr qint64 kStallMs = 10000;
    static constexpr int kHeadTimeoutMs = 10000;

    CWebViewer(WebSettings settings, std::string page, ScreenSource source, QObject* parent = nullptr);
    ~CWebViewer() override;

    // Opens the door on the settings' address and port; false with the cause in `error`.
    bool listen(std::string& error);
    // Browsers' keys, let through only with [Web] BrowsersMayType: `encode` gives the bytes the
    // terminal's keyboard sends for a key, `policyAllows` the typing policy's answer for a
    // viewer's address, `write` takes the bytes to the device (false when nothing could). Unset,
    // browsers only watch.
    struct Keyboard {
        std::function<std::string(const QtKeyPress&)> encode;
        std::function<bool(const std::string& address)> policyAllows;
        std::function<bool(const std::string& bytes)> write;
    };
    void setKeyboard(Keyboard keyboard) { m_keyboard = std::move(keyboard); }
    // Where the viewers' comings, typing and goings are logged, as the clients' are (not owned;
    // it outlives the door).
    void setLog(CDeviceLog* log) { m_log = log; }

    // The viewers as connection list rows of kind "web", and the operator's word for one of them
    // by its address and port (false when no viewer has them).
    std::vector<ConnectionRow> rows();
    bool setTyping(const QString& address, UINT port, TypingOverride choice);
    bool disconnectViewer(const QString& address, UINT port);

    quint16 port() const;
    // Whether it speaks HTTPS ([Web] Cert and Key given).
    bool secure() const;
    std::size_t viewers() const { return m_viewers.size(); }

private:
    void takeConnections();
    void readHead(QTcpSocket* socket);
    void takeWebSockets();
    void sendFrames();
    void sendScreen();
    void tellTyping();
    void drop(QWebSocket* socket);
    void type(QWebSocket* socket, const QString& message);

    struct Viewer {
        QWebSocket* socket = nullptr;  // owned, deleted later
        bool needsFull = true;         // it has not got the last frame
        qint64 stalledSince = -1;      // ms on m_clock, while more than kMaxQueued waits
        QString address;
        UINT port = 0;
        std::time_t connected = 0;
        std::uint64_t sent = 0;  // bytes of the frames sent
        std::uint64_t frames = 0;
        ClientTyping typing;
        bool toldMayType = false;  // what its page was last told
        CloseReason leaving = CloseReason::Closed;  // why, once its connection goes
    };
    Viewer* find(const QString& address, UINT port);
    // Whether its keys go through now: the door's setting, the policy, the operator's word.
    bool mayType(Viewer& viewer);

    WebSettings m_settings;
    std::string m_page;
    ScreenSource m_source;
    std::unique_ptr<QTcpServer> m_http;  // a QSslServer for HTTPS; made by listen
    QWebSocketServer m_webSockets;
    QTimer m_frameTimer;
    std::vector<Viewer> m_viewers;
    QElapsedTimer m_clock;
    std::string m_lastBytes;
    std::optional<tidewire::host::ScreenCells> m_last;
    Keyboard m_keyboard;
    CDeviceLog* m_log = nullptr;
};

// The door of server.ini's [Web] settings; none when they keep it closed, when the page cannot be
// read or the port not taken (both said on standard error).
std::unique_ptr<CWebViewer> OpenWebViewer(CWebViewer::ScreenSource source, QObject* parent);
// The door of `settings` (their port not 0); none when the page cannot be read or the port not
// taken, with the cause in `error`.
std::unique_ptr<CWebViewer> OpenWebViewer(WebSettings settings, CWebViewer::ScreenSource source, QObject* parent,
                                          std::string& error);
