// The engine's default report: boxes, and trouble lines as status tips.
#include "server/enginereport.h"

#include "platform/framework/messagebox.h"

#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QWidget>

QString DescribeEngineState(const EngineState& state)
{
    const QString clients =
        state.clients == 1 ? QStringLiteral("1 client") : QStringLiteral("%1 clients").arg(state.clients);
    if (state.portOpen && state.listening)
        return QStringLiteral("%1 %2, listening on %3, %4")
            .arg(state.port, state.settings)
            .arg(state.listenPort)
            .arg(clients);
    QString text = state.port + QStringLiteral(" not open");
    if (state.searching)
        text += QStringLiteral(" (device lost, %1 tries to reopen it)").arg(state.searchTries);
    text += QStringLiteral(": not listening");
    if (state.clients > 0)
        text += QStringLiteral(", ") + clients + QStringLiteral(" still connected");
    return text;
}

void EngineReport::showFailure(const QString& text, const QString& detail, UINT type)
{
    if (detail.isEmpty())
        tidewire::messageBox(text, type);
    else
        tidewire::messageBoxWithDetail(text, detail, type);
}

void EngineReport::showTrouble(const QString& text, const QString& line, UINT type)
{
    showNotice(line);
    tidewire::messageBox(text, type);
}

void EngineReport::showNotice(const QString& line)
{
    if (m_source) {
        QStatusTipEvent tip(line);
        QCoreApplication::sendEvent(m_source, &tip);
    }
}

void EngineReport::stateChanged(const EngineState&) {}
