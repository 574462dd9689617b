// The port configuration: port name, the record and its file.
#include "server/serial/serialcommconfig.h"

#include "platform/serial/settingsrecord.h"
#include "server/serial/fileexception.h"
#include "server/serial/recordarchive.h"
#include "server/serial/serialstrings.h"

#include <new>

namespace {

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

// The record's layout is platform/serial's, which tidewire-ports writes too.
void COXSerialCommConfig::Serialize(tidewire::RecordArchive& archive)
{
    if (archive.IsStoring()) {
        const tidewire::SettingsRecord record {m_nPortIndex, m_nBaudRate, m_nDataBits, m_nParity,
            m_nStopBits, m_nFlowControl, m_nReceiveQueueSize, m_nTransmitQueueSize, m_nReservedTime,
            m_nWriteTimeout, m_nReadTimeout};
        for (const BYTE byte : tidewire::encodeSettingsRecord(record))
            archive << byte;
        return;
    }
    tidewire::SettingsRecordBytes bytes {};
    for (BYTE& byte : bytes)
        archive >> byte;
    const tidewire::SettingsRecord r = tidewire::decodeSettingsRecord(bytes);
    m_nPortIndex = r.portIndex;
    m_nBaudRate = r.baudRate;
    m_nDataBits = r.dataBits;
    m_nParity = r.parity;
    m_nStopBits = r.stopBits;
    m_nFlowControl = r.flowControl;
    m_nReceiveQueueSize = r.receiveQueueSize;
    m_nTransmitQueueSize = r.transmitQueueSize;
    m_nReservedTime = r.reservedTime;
    m_nWriteTimeout = r.writeTimeout;
    m_nReadTimeout = r.readTimeout;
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
