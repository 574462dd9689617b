// The port configuration: port name and device, availability, the record and its file.
#include "server/serial/serialcommconfig.h"

#include "platform/base/prefix.h"
#include "platform/framework/messagebox.h"
#include "server/serial/fileexception.h"
#include "server/serial/recordarchive.h"
#include "server/serial/serialcommdialog.h"
#include "server/serial/serialportfile.h"
#include "server/serial/serialstrings.h"

#include <QApplication>
#include <new>
#include <sys/stat.h>

namespace {

WORD low16(DWORD value)
{
    return static_cast<WORD>(value & 0xFFFF);
}

// The record keeps 16 bits of the rate; the two rates the dialog offers above 65535 come back
// from their low 16 bits.
DWORD widenBaudRate(WORD stored)
{
    for (const DWORD wide : {128000u, 256000u})
        if (stored == low16(wide))
            return wide;
    return stored;
}

void showOutOfMemory()
{
    tidewire::messageBox(QStringLiteral("Out of Memory!"), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

QString COXSerialCommConfig::PortName() const
{
    return QStringLiteral("COM%1").arg(m_nPortIndex + 1);
}

std::string COXSerialCommConfig::DevicePath() const
{
    const std::string link = tidewire::prefixFile("ports/" + PortName().toStdString());
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0)
        return link;
    return "/dev/ttyS" + std::to_string(m_nPortIndex);
}

bool COXSerialCommConfig::IsPortAvailable(const CSerialPortFile* heldPort) const
{
    const std::string device = DevicePath();
    if (heldPort && heldPort->Holds(device))
        return true;
    tidewire::TtyDevice trial;
    if (trial.open(device) != 0)
        return false;
    trial.close(false);  // a trial leaves queued data alone
    return true;
}

int COXSerialCommConfig::ConfigureDialog(const QString& caption, const CSerialPortFile* heldPort,
                                         QWidget* owner)
{
    CSerialCommSetupDlg dialog(
        *this,
        [heldPort](const COXSerialCommConfig& chosen) { return chosen.IsPortAvailable(heldPort); },
        owner ? owner : QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    *this = dialog.config();
    return IDOK;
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
    m_nBaudRate = widenBaudRate(baud);
    m_nFlowControl = flow;
    m_nReceiveQueueSize = receive;
    m_nTransmitQueueSize = transmit;
    m_nReservedTime = reserved;
    m_nWriteTimeout = write;
    m_nReadTimeout = read;
}

bool COXSerialCommConfig::Load(const QString& path)
{
    const QString file = path.isEmpty() ? serialString(IDS_OX_DEFAULTCFGFILE) : path;
    bool missing = false;
    try {
        loadRecord(file);
        return true;
    } catch (const tidewire::FileException& e) {
        missing = e.m_cause == tidewire::FileException::fileNotFound;
    } catch (const std::bad_alloc&) {
    }
    bool loaded = true;
    if (missing) {
        tidewire::messageBox(portMessage(IDS_OX_CFGFILENOTFOUND), MB_OK | MB_ICONINFORMATION);
    } else if (!loadReporting(file)) {
        *this = COXSerialCommConfig();
        tidewire::messageBox(portMessage(IDS_OX_CFGFILELOADERROR), MB_OK | MB_ICONINFORMATION);
        loaded = false;
    }
    Save(file);  // so that the file holds a whole record afterwards
    return loaded;
}

bool COXSerialCommConfig::Save(const QString& path)
{
    const QString file = path.isEmpty() ? serialString(IDS_OX_DEFAULTCFGFILE) : path;
    if (saveReporting(file))
        return true;
    tidewire::messageBox(portMessage(IDS_OX_CFGFILESAVEERROR), MB_OK | MB_ICONINFORMATION);
    return false;
}

// Reads into a copy, so a failure leaves every field as it was.
void COXSerialCommConfig::loadRecord(const QString& path)
{
    tidewire::LockedFile file(path, tidewire::LockedFile::forReading);
    tidewire::RecordArchive archive(file, tidewire::RecordArchive::load);
    COXSerialCommConfig read = *this;
    read.Serialize(archive);
    *this = read;
}

bool COXSerialCommConfig::loadReporting(const QString& path)
{
    try {
        loadRecord(path);
        return true;
    } catch (const tidewire::FileException& e) {
        e.ReportError(MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::bad_alloc&) {
        showOutOfMemory();
    }
    return false;
}

bool COXSerialCommConfig::saveReporting(const QString& path)
{
    try {
        tidewire::LockedFile file(path, tidewire::LockedFile::forWriting);
        tidewire::RecordArchive archive(file, tidewire::RecordArchive::store);
        Serialize(archive);
        archive.Flush();
        return true;
    } catch (const tidewire::FileException& e) {
        e.ReportError(MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::bad_alloc&) {
        showOutOfMemory();
    }
    return false;
}

QString COXSerialCommConfig::portMessage(UINT id) const
{
    return serialString(id).replace(QStringLiteral("%s"), PortName());
}
