// Command tables, routing and command-numbered actions.
#include "platform/framework/cmdtarget.h"

#include "platform/framework/guard.h"

#include <QAction>
#include <QVariant>

namespace {
constexpr const char* kCommandProperty = "tidewireCommand";
}

void CCmdTarget::bindCommand(UINT id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void CCmdTarget::bindUpdateCommand(UINT id, std::function<void(CCmdUI&)> handler)
{
    m_updates[id] = std::move(handler);
}

bool CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui)
{
    if (ui) {
        if (const auto update = m_updates.find(id); update != m_updates.end()) {
            const auto handler = update->second;
            tidewire::runReportingExceptions([&] { handler(*ui); });
            return true;
        }
        if (m_commands.count(id) == 0)
            return false;
        ui->Enable(true);
        return true;
    }
    const auto command = m_commands.find(id);
    if (command == m_commands.end())
        return false;
    // A copy: the handler may destroy this target.
    const auto handler = command->second;
    tidewire::runReportingExceptions(handler);
    return true;
}

namespace tidewire {

bool routeCommand(std::initializer_list<CCmdTarget*> chain, UINT id, CCmdUI* ui)
{
    for (CCmdTarget* target : chain)
        if (target && target->OnCmdMsg(id, ui))
            return true;
    if (ui)
        ui->Enable(false);
    return false;
}

QAction* commandAction(UINT id, const QString& text, const QString& prompt, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setProperty(kCommandProperty, id);
    const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(newline < 0 ? prompt : prompt.left(newline));
    if (newline >= 0)
        action->setToolTip(prompt.mid(newline + 1));
    return action;
}

UINT commandId(const QAction* action)
{
    return action ? action->property(kCommandProperty).toUInt() : 0;
}

}  // namespace tidewire
