// EngineReport: what the engine window tells its operator, and the one place that decides how it
// is shown. The engine says what happened; the report shows it. This base shows every trouble in
// a box and puts a trouble the engine carries on with in the status bar of the window it sits in
// (a status tip, which travels up to the frame); the view's report also keeps the status bar
// saying how the server stands.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <cstddef>

class QWidget;

// How the server stands: its port, its listener, its clients.
struct EngineState {
    QString port;      // "COM1"
    QString settings;  // "115200 8N1"
    bool portOpen = false;
    bool searching = false;  // the device was lost and is looked for
    unsigned searchTries = 0;
    bool listening = false;
    UINT listenPort = 0;
    std::size_t clients = 0;
};

// "COM1 115200 8N1, listening on 5023, 3 clients", or what is wrong: "COM1 not open: not
// listening" (with the search for a lost device and the clients still connected, if any).
QString DescribeEngineState(const EngineState& state);

class EngineReport {
public:
    // `source` is the widget whose window's status bar gets the trouble lines (may be null).
    explicit EngineReport(QWidget* source = nullptr) : m_source(source) {}
    virtual ~EngineReport() = default;
    EngineReport(const EngineReport&) = delete;
    EngineReport& operator=(const EngineReport&) = delete;

    // A failure the operator must see: a box of `type`, with `detail` (where and why) on request.
    virtual void showFailure(const QString& text, const QString& detail, UINT type);
    // A trouble the engine carries on with (settings refused, writes dropped): its box, and `line`
    // in the status bar, where it stays until the next prompt.
    virtual void showTrouble(const QString& text, const QString& line, UINT type);
    // A passing event the operator should hear of without a box (clients refused over the limit):
    // `line` in the status bar; a headless report prints it.
    virtual void showNotice(const QString& line);
    // The server's state changed; the base shows nothing.
    virtual void stateChanged(const EngineState& state);

private:
    QWidget* m_source;
};
