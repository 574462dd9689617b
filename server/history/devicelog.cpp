// The engine's events as device log records.
#include "server/history/devicelog.h"

#include "server/clientsocket.h"

#include <chrono>

using tidewire::devicelog::Kind;
using tidewire::devicelog::LogWriter;
using tidewire::devicelog::WriterOptions;

namespace {
std::int64_t systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string who(const CClientSocket& client)
{
    return client.m_peerAddress.toStdString() + " " + std::to_string(client.m_peerPort);
}

std::string viewer(const QString& address, unsigned port)
{
    return address.toStdString() + " " + std::to_string(port) + " (web)";
}
}  // namespace

CDeviceLog::CDeviceLog(Clock clock) : m_clock(clock ? std::move(clock) : Clock(systemMicros))
{
    m_troubleTimer.setInterval(250);
    QObject::connect(&m_troubleTimer, &QTimer::timeout, [this] { checkTrouble(); });
}

CDeviceLog::~CDeviceLog()
{
    event("server stopped");
}

std::string CDeviceLog::configure(const LogSettings& settings)
{
    const std::string refused = RefuseLogFolder(settings.folder);
    if (!refused.empty())
        return refused;
    const bool moved = settings.folder != m_settings.folder || settings.maxSize != m_settings.maxSize
        || settings.daily != m_settings.daily || settings.keep != m_settings.keep;
    m_settings = settings;
    if (moved || !m_writer)
        startWriter();
    return {};
}

void CDeviceLog::startWriter()
{
    if (m_writer)
        event("log closed");
    m_writer.reset();
    m_troubleTimer.stop();
    if (m_settings.folder.empty())
        return;
    m_writer = std::make_unique<LogWriter>(
        WriterOptions {m_settings.folder, m_port, m_settings.maxSize, m_settings.daily, m_settings.keep});
    m_troubleTimer.start();
    event(m_serverStartLogged ? "log opened" : "server started");
    m_serverStartLogged = true;
    if (m_last.portOpen)
        event("port " + m_last.port.toStdString() + " open (" + m_last.settings.toStdString() + ")");
}

void CDeviceLog::checkTrouble()
{
    if (!m_writer)
        return;
    if (auto trouble = m_writer->takeTrouble(); trouble && m_tellTrouble)
        m_tellTrouble(QString::fromStdString(*trouble));
}

void CDeviceLog::event(const std::string& text)
{
    if (m_writer)
        m_writer->add(Kind::Event, m_clock(), text);
}

void CDeviceLog::deviceBytes(const unsigned char* bytes, std::size_t size)
{
    if (m_writer && size > 0)
        m_writer->add(Kind::Device, m_clock(), std::string_view(reinterpret_cast<const char*>(bytes), size));
}

void CDeviceLog::stateChanged(const EngineState& state)
{
    const EngineState last = std::exchange(m_last, state);
    if (!state.port.isEmpty() && state.port.toStdString() != m_port) {
        m_port = state.port.toStdString();  // files are per port: the next ones carry the new name
        if (m_writer)
            startWriter();
    }
    const std::string port = "port " + state.port.toStdString();
    if (state.portOpen && !last.portOpen) {
        event(port + (last.searching ? " reopened (" : " opened (") + state.settings.toStdString() + ")");
        if (!m_lastSettings.isEmpty() && m_lastSettings != state.settings)
            event("line settings changed from " + m_lastSettings.toStdString() + " to " + state.settings.toStdString());
        m_lastSettings = state.settings;
    } else if (!state.portOpen && last.portOpen) {
        event(port + (state.searching ? " lost" : " closed"));
    } else if (state.portOpen && state.settings != last.settings) {
        event("line settings changed from " + last.settings.toStdString() + " to " + state.settings.toStdString());
        m_lastSettings = state.settings;
    }
    if (state.listening != last.listening)
        event(state.listening ? "listening on port " + std::to_string(state.listenPort) : "not listening");
}

void CDeviceLog::clientConnected(const CClientSocket& client)
{
    event("client connected " + who(client));
}

void CDeviceLog::clientLeft(const CClientSocket& client)
{
    event("client left " + who(client) + ": " + closeReasonText(client.m_closeReason).toStdString());
}

void CDeviceLog::clientTyped(const CClientSocket& client, const unsigned char* bytes, std::size_t size)
{
    typed(who(client), bytes, size);
}

void CDeviceLog::viewerConnected(const QString& address, unsigned port)
{
    event("client connected " + viewer(address, port));
}

void CDeviceLog::viewerLeft(const QString& address, unsigned port, CloseReason reason)
{
    event("client left " + viewer(address, port) + ": " + closeReasonText(reason).toStdString());
}

void CDeviceLog::viewerTyped(const QString& address, unsigned port, const std::string& bytes)
{
    typed(viewer(address, port), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void CDeviceLog::typed(const std::string& who, const unsigned char* bytes, std::size_t size)
{
    if (!m_writer || size == 0)
        return;
    event("client typed " + who + ": " + std::to_string(size) + (size == 1 ? " byte" : " bytes"));
    if (m_settings.typedBytes)
        m_writer->add(Kind::Typed, m_clock(), who + "\n" + std::string(reinterpret_cast<const char*>(bytes), size));
}

void CDeviceLog::sync()
{
    if (m_writer)
        m_writer->sync();
}
