// Printer output to a file or device, or through the spooler command.
#include "components/vt220/printer.h"

namespace tidewire::vt220 {

PrinterOutput::PrinterOutput(QObject* parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(kJobIdleMs);
    connect(&m_idle, &QTimer::timeout, this, &PrinterOutput::finishJob);
}

PrinterOutput::~PrinterOutput()
{
    finishJob();
}

void PrinterOutput::setPrinter(std::optional<PrinterSetting> setting)
{
    finishJob();
    m_setting = std::move(setting);
    m_failed = false;
}

bool PrinterOutput::startJob()
{
    if (toFile()) {
        m_file.setFileName(QString::fromStdString(m_setting->port));
        return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
    QStringList arguments;
    if (m_setting && !m_setting->device.empty())
        arguments << QStringLiteral("-d") << QString::fromStdString(m_setting->device);
    m_spooler = std::make_unique<QProcess>();
    m_spooler->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_spooler->setStandardOutputFile(QProcess::nullDevice());
    m_spooler->start(QStringLiteral("lp"), arguments, QIODevice::WriteOnly);
    if (!m_spooler->waitForStarted()) {
        m_spooler.reset();
        return false;
    }
    return true;
}

bool PrinterOutput::print(std::string_view bytes)
{
    bool open = m_file.isOpen() || (m_spooler && m_spooler->state() == QProcess::Running);
    if (!open && !startJob()) {
        m_failed = true;
        return false;
    }
    qint64 size = static_cast<qint64>(bytes.size());
    QIODevice& device = m_file.isOpen() ? static_cast<QIODevice&>(m_file) : *m_spooler;
    if (device.write(bytes.data(), size) != size) {
        m_failed = true;
        finishJob();
        return false;
    }
    m_failed = false;
    m_idle.start();
    return true;
}

vt::PrinterStatus PrinterOutput::status() const
{
    return m_failed ? vt::PrinterStatus::NotReady : vt::PrinterStatus::Ready;
}

void PrinterOutput::finishJob()
{
    m_idle.stop();
    if (m_file.isOpen())
        m_file.close();
    if (m_spooler) {
        m_spooler->waitForBytesWritten(1000);
        m_spooler->closeWriteChannel();
        // The spooler only queues the job; give it a moment, then let it go on its own.
        m_spooler->waitForFinished(1000);
        m_spooler.reset();
    }
}

}  // namespace tidewire::vt220
