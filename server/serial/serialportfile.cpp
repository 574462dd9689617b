// The serial port file over the tty device: open steps, time-outs through poll, error state.
#include "server/serial/serialportfile.h"

#include "platform/base/prefix.h"
#include "server/serial/portwritequeue.h"
#include "server/serial/serialcommconfig.h"
#include "server/serial/serialcommexception.h"

#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <utility>

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isHangUpError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a device could not be opened, in the system's words with a hint at the usual cause.
QString openFailureReason(int error)
{
    const QString text = systemText(error);
    switch (error) {
    case EACCES:
    case EPERM: return text + QStringLiteral(" (is the user in the dialout group?)");
    case EBUSY: return text + QStringLiteral(" (another program holds the port)");
    case ENOTTY: return text + QStringLiteral(" (not a serial device)");
    default: return text;
    }
}

// "COM1 -> /dev/ttyUSB0": the port and the device its link names (or its own path).
QString portAndDevice(const QString& portName, const std::string& path)
{
    std::error_code failed;
    const std::filesystem::path target = std::filesystem::read_symlink(path, failed);
    const std::string device = failed ? path : target.string();
    return portName + QStringLiteral(" -> ") + QString::fromLocal8Bit(device.c_str());
}

}  // namespace

int ClassifyCommErrors(DWORD flags)
{
    static constexpr struct {
        DWORD flag;
        int code;
    } order[] = {
        {CE_RXPARITY, COXSerialCommException::parityError},
        {CE_OVERRUN, COXSerialCommException::overrunError},
        {CE_FRAME, COXSerialCommException::frameError},
        {CE_BREAK, COXSerialCommException::breakDetect},
        {CE_IOE, COXSerialCommException::ioError},
        {CE_MODE, COXSerialCommException::modeError},
        {CE_RXOVER, COXSerialCommException::rxQueueOverflow},
        {CE_TXFULL, COXSerialCommException::txQueueFull},
    };
    for (const auto& entry : order)
        if (flags & entry.flag)
            return entry.code;
    return COXSerialCommException::noError;
}

CSerialPortFile::CSerialPortFile() = default;

CSerialPortFile::~CSerialPortFile()
{
    Close();
}

std::string CSerialPortFile::DevicePath(const COXSerialCommConfig& config)
{
    const std::string link = tidewire::prefixFile("ports/" + config.PortName().toStdString());
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0)
        return link;
    return "/dev/ttyS" + std::to_string(config.m_nPortIndex);
}

bool CSerialPortFile::IsPortAvailable(const COXSerialCommConfig& config) const
{
    const std::string device = DevicePath(config);
    if (m_device.holds(device))
        return true;
    tidewire::TtyDevice trial;
    if (trial.open(device) != 0)
        return false;
    trial.close(false);  // a trial leaves queued data alone
    return true;
}

bool CSerialPortFile::Open(const COXSerialCommConfig& config, COXSerialCommException* exception)
{
    return openDevice(config, DevicePath(config), exception);
}

bool CSerialPortFile::Reopen(const COXSerialCommConfig& config, COXSerialCommException* exception)
{
    const bool opened = !m_devicePath.empty() && m_fileName == config.PortName();
    return openDevice(config, opened ? m_devicePath : DevicePath(config), exception);
}

bool CSerialPortFile::openDevice(const COXSerialCommConfig& config, const std::string& device,
                                 COXSerialCommException* exception)
{
    if (exception) {
        exception->m_nSerialCode = COXSerialCommException::noError;
        exception->m_strFileName = config.PortName();
        exception->m_strDetail.clear();
    }
    Close();
    if (const int error = m_device.open(device); error != 0) {
        if (exception) {
            exception->m_nSerialCode = COXSerialCommException::notAvailable;
            exception->m_strDetail =
                portAndDevice(config.PortName(), device) + QStringLiteral(": ") + openFailureReason(error);
        }
        return false;
    }

    // Queue sizes and the handshakes below have no Linux counterpart: recorded only.
    const bool hardware = config.m_nFlowControl == 1;
    m_driver = {config.m_nReceiveQueueSize, config.m_nTransmitQueueSize, 1,
                config.m_nReceiveQueueSize / 2, hardware, hardware, hardware};
    // What the line can't take keeps its previous value; the port stays open.
    m_refused = m_device.applyLineSettings(config.lineSettings());
    {
        std::lock_guard lock(m_errorLock);
        m_counters = {};
        m_hasCounters = m_device.readCounters(m_counters);
        m_pendingFlags = 0;
        m_hungUp = false;
    }
    m_readTimeout = config.m_nReadTimeout;
    m_writeTimeout = config.m_nWriteTimeout;
    PurgeReceive();
    PurgeTransmit();
    m_fileName = config.PortName();
    m_devicePath = device;
    m_writeQueue = std::make_unique<PortWriteQueue>(
        m_device, m_writeTimeout, [this](const PortWriteQueue::Drop& drop) {
            reportDroppedWrite(drop.written, drop.count, drop.error);
        });
    return true;
}

unsigned CSerialPortFile::ApplyLineSettings(const COXSerialCommConfig& config)
{
    m_refused = IsOpen() ? m_device.applyLineSettings(config.lineSettings()) : tidewire::allLineFields;
    return m_refused;
}

void CSerialPortFile::Close()
{
    if (m_breakOn)
        SetBreak(false);
    m_writeQueue.reset();  // its notifier goes before the descriptor it watches
    m_device.close(true);
}

int CSerialPortFile::remaining(long long deadlineMs) const
{
    const long long left = deadlineMs - nowMs();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

UINT CSerialPortFile::Read(void* buffer, UINT count)
{
    if (!IsOpen() || count == 0)
        return 0;
    // Total: 1 ms per byte plus the read time-out; between bytes: the read time-out.
    const long long totalDeadline = nowMs() + count + m_readTimeout;
    long long intervalDeadline = totalDeadline;
    UINT got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        const ssize_t n = m_device.readSome(bytes + got, count - got);
        if (n > 0) {
            got += static_cast<UINT>(n);
            intervalDeadline = nowMs() + m_readTimeout;
            continue;
        }
        const int error = n == 0 ? EIO : errno;  // end of file on a tty: the line hung up
        if (error == EINTR)
            continue;
        if (error != EAGAIN)
            raiseReadFailure(error);
        const int wait = remaining(std::min(totalDeadline, intervalDeadline));
        if (wait == 0)
            break;
        m_device.waitFor(POLLIN, wait);
    }
    return got;
}

UINT CSerialPortFile::ReadArrived(void* buffer, UINT count)
{
    if (!IsOpen() || count == 0)
        return 0;
    for (;;) {
        const ssize_t n = m_device.readSome(buffer, count);
        if (n > 0)
            return static_cast<UINT>(n);
        const int error = n == 0 ? EIO : errno;
        if (error == EAGAIN)
            return 0;
        if (error != EINTR)
            raiseReadFailure(error);
    }
}

void CSerialPortFile::raiseReadFailure(int error)
{
    if (isHangUpError(error))
        noteHangUp();
    raise(QStringLiteral("Reading from the port failed: %1.").arg(systemText(error)));
}

void CSerialPortFile::Write(const void* buffer, UINT count)
{
    if (!IsOpen() || count == 0)
        return;
    const int error = m_writeQueue->write(static_cast<const BYTE*>(buffer), count);
    if (error == 0)
        return;
    if (isHangUpError(error))
        noteHangUp();
    raise(QStringLiteral("Writing to the port failed: %1.").arg(systemText(error)));
}

void CSerialPortFile::SetWriteFailureHandler(WriteFailureHandler handler)
{
    m_onWriteFailure = std::move(handler);
}

std::size_t CSerialPortFile::WritesQueued() const
{
    return m_writeQueue ? m_writeQueue->size() : 0;
}

void CSerialPortFile::reportDroppedWrite(UINT written, UINT count, int error)
{
    if (isHangUpError(error))
        noteHangUp();
    QString failure;
    if (error == 0)
        failure = QStringLiteral("Writing to the port timed out after %1 of %2 bytes.")
                      .arg(written).arg(count);
    else if (error == ENOBUFS)
        failure = QStringLiteral("The device takes no more: %1 bytes written to the port were dropped.")
                      .arg(count);
    else
        failure = QStringLiteral("Writing to the port failed after %1 of %2 bytes: %3.")
                      .arg(written).arg(count).arg(systemText(error));
    const int code = classifyErrorState();
    const COXSerialCommException e(code, m_fileName, code == 0 ? failure : QString());
    if (m_onWriteFailure)
        m_onWriteFailure(e);
}

DWORD CSerialPortFile::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    if (const int code = classifyErrorState(); code != COXSerialCommException::noError)
        throw COXSerialCommException(code, m_fileName);
    const int queued = m_device.inputQueued();
    return queued > 0 ? static_cast<DWORD>(queued) : 0;
}

void CSerialPortFile::PurgeReceive()
{
    m_device.purge(true, false);
}

void CSerialPortFile::PurgeTransmit()
{
    m_device.purge(false, true);
}

void CSerialPortFile::SetDtr(bool on)
{
    m_dtrOn = on;
    m_device.setDtr(on);
}

void CSerialPortFile::SetRts(bool on)
{
    m_rtsOn = on;
    m_device.setRts(on);
}

bool CSerialPortFile::SendBreak()
{
    if (m_breakOn)
        return IsOpen();
    if (!SetBreak(true))
        return false;
    if (!m_breakEnd) {
        m_breakEnd = std::make_unique<QTimer>();
        m_breakEnd->setSingleShot(true);
        m_breakEnd->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_breakEnd.get(), &QTimer::timeout, [this] { SetBreak(false); });
    }
    m_breakEnd->start(kBreakMs);
    return true;
}

bool CSerialPortFile::SetBreak(bool on)
{
    if (m_breakEnd)
        m_breakEnd->stop();
    const bool done = IsOpen() && m_device.setBreak(on) == 0;
    m_breakOn = on && done;
    return done;
}

bool CSerialPortFile::GetEventMask(DWORD& mask) const
{
    if (!IsOpen())
        return false;
    mask = m_eventMask;
    return true;
}

bool CSerialPortFile::SetEventMask(DWORD mask)
{
    if (!IsOpen())
        return false;
    m_eventMask = mask;
    return true;
}

int CSerialPortFile::classifyErrorState()
{
    std::lock_guard lock(m_errorLock);
    DWORD flags = std::exchange(m_pendingFlags, 0);
    tidewire::LineCounters now;
    // A driver without line counters (a pty) refuses them at open and for ever after: asking
    // again would cost each query, on the path of every byte, one more system call.
    if (m_hasCounters && m_device.readCounters(now)) {
        if (now.parity != m_counters.parity) flags |= CE_RXPARITY;
        if (now.overrun != m_counters.overrun) flags |= CE_OVERRUN;
        if (now.frame != m_counters.frame) flags |= CE_FRAME;
        if (now.brk != m_counters.brk) flags |= CE_BREAK;
        if (now.bufOverrun != m_counters.bufOverrun) flags |= CE_RXOVER;
        m_counters = now;
    }
    // A hang-up persists; it is reported once, as the device I/O error.
    if (!m_hungUp && noticeHangUpLocked())
        flags |= CE_IOE;
    return ClassifyCommErrors(flags);
}

// The one look at the device for a hang-up; what it finds stays noticed until the port closes.
bool CSerialPortFile::noticeHangUpLocked()
{
    if (!m_hungUp && m_device.hungUp())
        m_hungUp = true;
    return m_hungUp;
}

bool CSerialPortFile::IsHungUp()
{
    if (!IsOpen())
        return false;
    std::lock_guard lock(m_errorLock);
    if (m_hungUp)
        return true;
    if (!noticeHangUpLocked())
        return false;
    m_pendingFlags |= CE_IOE;  // still to be reported once, by the next error-state read
    return true;
}

void CSerialPortFile::noteHangUp()
{
    std::lock_guard lock(m_errorLock);
    if (!m_hungUp) {
        m_hungUp = true;
        m_pendingFlags |= CE_IOE;
    }
}

void CSerialPortFile::raise(const QString& failure)
{
    const int code = classifyErrorState();
    throw COXSerialCommException(code, m_fileName, code == 0 ? failure : QString());
}
