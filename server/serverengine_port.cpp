// The engine window's words about its port and its listener: the settings dialog with its trial
// open, an open that failed (with where and why), a listener that could not be had (with the port
// and why), settings the device refused, and writes it dropped. They go to the engine's report.
#include "server/serverenginewnd.h"

#include "server/listenfailure.h"
#include "server/serial/serialcommdialog.h"
#include "server/serial/serialcommexception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// The engine's own port passes the trial open: it is ours, and Stop releases it.
int CServerEngineWnd::configureDialog()
{
    CSerialPortFile* held = m_portFile.get();
    return ConfigureDialog(*m_portConfig, QString(), [held](const COXSerialCommConfig& chosen) {
        return held->IsPortAvailable(chosen);
    });
}

void CServerEngineWnd::showOpenFailure(const COXSerialCommException& failure) const
{
    // Unattended, the box itself is the line on standard error, with its detail.
    if (!failure.m_strDetail.isEmpty() && !m_unattended)
        std::fprintf(stderr, "%s\n", failure.m_strDetail.toLocal8Bit().constData());
    m_report->showFailure(failure.errorText().left(256), failure.m_strDetail, MB_OK);
}

// The box keeps its text; the detail says which port and why, and for a port in use which
// program holds it, when the system can tell.
void CServerEngineWnd::showListenFailure(const QString& text, int error) const
{
    const QString reason =
        error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("no reason given");
    QString detail = QStringLiteral("TCP port %1: %2").arg(m_listen.text(), reason);
    if (error == EADDRINUSE) {
        const QString holder = ListenerHolder(m_listen.port);
        detail += holder.isEmpty() ? QStringLiteral("; `ss -ltnp` names the program that holds it")
                                   : QStringLiteral("; held by ") + holder;
    }
    if (!m_unattended)
        std::fprintf(stderr, "%s\n", detail.toLocal8Bit().constData());
    m_report->showFailure(text, detail, MB_OK);
}

// Each server.ini line that could not be taken, once, at creation.
void CServerEngineWnd::reportListenSettingsTrouble(const QStringList& troubles) const
{
    for (const QString& trouble : troubles)
        m_report->showFailure(trouble, QString(), MB_OK | MB_ICONWARNING);
}

// Said once for the settings the device refused; the settings file keeps what the user chose.
void CServerEngineWnd::reportRefusedSettings()
{
    const unsigned refused = m_portFile->RefusedSettings();
    if (refused == 0 || m_refusalShownFor == *m_portConfig)
        return;
    m_refusalShownFor = *m_portConfig;
    const QString settings = DescribeSettings(*m_portConfig, refused);
    const QString port = m_portConfig->PortName();
    m_report->showTrouble(
        QStringLiteral("%1:\nThe device refused these settings: %2.\n"
                       "The other settings are in use.")
            .arg(port, settings),
        QStringLiteral("%1: the device refused %2; the other settings are in use.").arg(port, settings),
        MB_OK | MB_ICONWARNING);
}

void CServerEngineWnd::reportPortTrouble(const QString& text)
{
    QString line = text;
    m_report->showTrouble(text, line.replace(QLatin1Char('\n'), QLatin1Char(' ')), MB_OK | MB_ICONERROR);
}
