// The engine window's words about its serial port: the settings dialog with its trial open, an
// open that failed (with where and why), settings the device refused, and writes it dropped.
#include "server/serverenginewnd.h"

#include "platform/framework/messagebox.h"
#include "server/serial/serialcommdialog.h"
#include "server/serial/serialcommexception.h"

#include <QMainWindow>
#include <QStatusBar>
#include <cstdio>

// The engine's own port passes the trial open: it is ours, and Stop releases it.
int CServerEngineWnd::configureDialog()
{
    CSerialPortFile* held = m_pPortFile.get();
    return ConfigureDialog(*m_pPortConfig, QString(), [held](const COXSerialCommConfig& chosen) {
        return held->IsPortAvailable(chosen);
    });
}

void CServerEngineWnd::showOpenFailure(const COXSerialCommException& failure) const
{
    if (!failure.m_strDetail.isEmpty())
        std::fprintf(stderr, "%s\n", failure.m_strDetail.toLocal8Bit().constData());
    tidewire::messageBoxWithDetail(failure.errorText().left(256), failure.m_strDetail, MB_OK);
}

// Said once for the settings the device refused; the settings file keeps what the user chose.
void CServerEngineWnd::reportRefusedSettings()
{
    const unsigned refused = m_pPortFile->RefusedSettings();
    if (refused == 0 || m_refusalShownFor == *m_pPortConfig)
        return;
    m_refusalShownFor = *m_pPortConfig;
    const QString settings = DescribeSettings(*m_pPortConfig, refused);
    const QString port = m_pPortConfig->PortName();
    showStatus(QStringLiteral("%1: the device refused %2; the other settings are in use.").arg(port, settings));
    tidewire::messageBox(QStringLiteral("%1:\nThe device refused these settings: %2.\n"
                                        "The other settings are in use.")
                             .arg(port, settings),
                         MB_OK | MB_ICONWARNING);
}

void CServerEngineWnd::reportPortTrouble(const QString& text)
{
    QString line = text;
    showStatus(line.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    tidewire::messageBox(text, MB_OK | MB_ICONERROR);
}

void CServerEngineWnd::showStatus(const QString& text)
{
    if (auto* frame = qobject_cast<QMainWindow*>(window()))
        frame->statusBar()->showMessage(text);
}
