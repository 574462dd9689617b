// CDeviceLog: the engine's side of the device log. The engine tells it what happens (bytes from
// the device, its state, clients coming, typing and leaving); it stamps each with the clock and
// hands it to the writer thread (components/devicelog/logwriter.h), and tells the engine's report
// of a trouble the writer met, once, from the GUI thread. Off (no folder), every call is a test
// of a null pointer. GUI thread only.
#pragma once

#include "components/devicelog/logwriter.h"
#include "server/enginereport.h"
#include "server/history/logsettings.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CClientSocket;
enum class CloseReason;

class CDeviceLog {
public:
    using Clock = std::function<std::int64_t()>;  // microseconds since 1970 UTC
    using Trouble = std::function<void(const QString&)>;

    explicit CDeviceLog(Clock clock = {});
    // "server stopped" is the last record, then what is queued is written.
    ~CDeviceLog();
    CDeviceLog(const CDeviceLog&) = delete;
    CDeviceLog& operator=(const CDeviceLog&) = delete;

    // Where a writer's trouble goes (set once, before configure).
    void setTrouble(Trouble trouble) { m_tellTrouble = std::move(trouble); }
    // Starts, moves or ends the log. Refused folders leave it off and give the reason.
    std::string configure(const LogSettings& settings);
    const LogSettings& settings() const { return m_settings; }
    bool isOn() const { return m_writer != nullptr; }

    void deviceBytes(const unsigned char* bytes, std::size_t size);
    void stateChanged(const EngineState& state);
    void clientConnected(const CClientSocket& client);
    void clientLeft(const CClientSocket& client);
    void clientTyped(const CClientSocket& client, const unsigned char* bytes, std::size_t size);
    // A browser watching through the web viewer, logged as a client of kind "web".
    void viewerConnected(const QString& address, unsigned port);
    void viewerLeft(const QString& address, unsigned port, CloseReason reason);
    void viewerTyped(const QString& address, unsigned port, const std::string& bytes);
    void event(const std::string& text);
    // Waits until the writer has everything so far (tests).
    void sync();

private:
    void typed(const std::string& who, const unsigned char* bytes, std::size_t size);
    void startWriter();
    void checkTrouble();

    Clock m_clock;
    LogSettings m_settings;
    std::string m_port = "COM1";
    std::unique_ptr<tidewire::devicelog::LogWriter> m_writer;
    EngineState m_last;
    QString m_lastSettings;  // the line settings the port was last opened with
    bool m_serverStartLogged = false;
    Trouble m_tellTrouble;
    QTimer m_troubleTimer;
};
