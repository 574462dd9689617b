// The port configuration: port name, the record and its file.
#include "server/serial/serialcommconfig.h"

#include "server/serial/fileexception.h"
#include "server/serial/recordarchive.h"
#include "server/serial/serialstrings.h"

#include <new>

namespace {

WORD low16(DWORD value)
{
    return static_cast<WORD>(value & 0xFFFF);
}

QString settingsFile(const QString& path)
{
    return path.isEmpty() ? serialString(IDS_OX_DEFAULTCFGFILE) : path;
}

// Runs a read or write of the file, turning its failure into a result.
template <class Body>
SettingsFileResult attempt(Body body)
{
    try {
        body();
        return {};
    } catch (const tidewire::FileException& e) {
        const bool missing = e.m_cause == tidewire::FileException::fileNotFound;
        return {missing ? SettingsFileResult::missing : SettingsFileResult::failed, e.errorText()};
    } catch (const std::bad_alloc&) {
        return {SettingsFileResult::failed, QStringLiteral("Out of Memory!")};
    }
}

}  // namespace

DWORD WidenBaudRate(WORD stored)
{
    for (const DWORD wide : {115200u, 128000u, 230400u, 256000u, 460800u, 921600u})
        if (stored == low16(wide))
            return wide;
    return stored;
}

QString COXSerialCommConfig::PortName() const
{
    return QStringLiteral("COM%1").arg(m_nPortIndex + 1);
}

QString COXSerialCommConfig::LineText() const
{
    static constexpr char parities[] = "NOEMS";
    const QChar parity = m_nParity < 5 ? QLatin1Char(parities[m_nParity]) : QLatin1Char('?');
    const char* const stop = m_nStopBits == 0 ? "1" : m_nStopBits == 1 ? "1.5" : "2";
    return QStringLiteral("%1 %2%3%4").arg(m_nBaudRate).arg(m_nDataBits).arg(parity).arg(QLatin1String(stop));
}

tidewire::LineSettings COXSerialCommConfig::lineSettings() const
{
    return {m_nBaudRate, m_nDataBits, m_nParity, m_nStopBits, m_nFlowControl};
}

void COXSerialCommConfig::Serialize(tidewire::RecordArchive& archive)
{
    if (archive.IsStoring()) {
        archive << m_nPortIndex << low16(m_nBaudRate) << m_nDataBits << m_nParity << m_nStopBits
                << low16(m_nFlowControl) << low16(m_nReceiveQueueSize)
                << low16(m_nTransmitQueueSize) << low16(m_nReservedTime)
                << low16(m_nWriteTimeout) << low16(m_nReadTimeout);
        return;
    }
    WORD baud = 0, flow = 0, receive = 0, transmit = 0, reserved = 0, write = 0, read = 0;
    archive >> m_nPortIndex >> baud >> m_nDataBits >> m_nParity >> m_nStopBits >> flow >> receive
        >> transmit >> reserved >> write >> read;
    m_nBaudRate = WidenBaudRate(baud);
    m_nFlowControl = flow;
    m_nReceiveQueueSize = receive;
    m_nTransmitQueueSize = transmit;
    m_nReservedTime = reserved;
    m_nWriteTimeout = write;
    m_nReadTimeout = read;
}

SettingsLoadResult COXSerialCommConfig::Load(const QString& path)
{
    const QString file = settingsFile(path);
    SettingsLoadResult result;
    // Read into a copy, so that a failure leaves every field as it was.
    COXSerialCommConfig read = *this;
    result.read = attempt([&] {
        tidewire::LockedFile locked(file, tidewire::LockedFile::forReading);
        tidewire::RecordArchive archive(locked, tidewire::RecordArchive::load);
        read.Serialize(archive);
    });
    switch (result.read.outcome) {
    case SettingsFileResult::done: *this = read; return result;
    case SettingsFileResult::missing: break;
    case SettingsFileResult::failed: *this = COXSerialCommConfig(); break;
    }
    result.writeBack = Save(file);
    return result;
}

SettingsFileResult COXSerialCommConfig::Save(const QString& path) const
{
    const QString file = settingsFile(path);
    return attempt([&] {
        tidewire::LockedFile locked(file, tidewire::LockedFile::forWriting);
        tidewire::RecordArchive archive(locked, tidewire::RecordArchive::store);
        COXSerialCommConfig(*this).Serialize(archive);
        archive.Flush();
    });
}
