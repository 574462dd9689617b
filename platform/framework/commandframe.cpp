// The main frames' command route and update handlers.
#include "platform/framework/commandframe.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>

CCommandFrame::CCommandFrame(CCmdTarget* application) : m_application(application)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &CCommandFrame::updateToolBars);
}

CCommandFrame::~CCommandFrame() = default;

bool CCommandFrame::route(UINT id, CCmdUI* ui)
{
    const FrameTargets own = frameTargets();
    return tidewire::routeCommand({own[0], own[1], own[2], this, m_application}, id, ui);
}

bool CCommandFrame::routeCommand(UINT id)
{
    const bool taken = route(id, nullptr);
    // A command is what most often changes command states; queued, as the frame may be gone when
    // the command was Exit.
    QMetaObject::invokeMethod(this, &CCommandFrame::updateToolBars, Qt::QueuedConnection);
    return taken;
}

void CCommandFrame::updateCommandActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        const UINT id = tidewire::commandId(action);
        if (id == 0)
            continue;
        CCmdUI ui(id);
        route(id, &ui);
        action->setEnabled(ui.enabled());
        if (action->isCheckable())
            action->setChecked(ui.checked());
    }
}

void CCommandFrame::updateToolBars()
{
    for (QToolBar* toolBar : m_toolBars)
        updateCommandActions(toolBar->actions());
}

void CCommandFrame::wireAction(QAction* action)
{
    if (tidewire::commandId(action) == 0 || action->property("tidewireWired").toBool())
        return;
    action->setProperty("tidewireWired", true);
    connect(action, &QAction::triggered, this, [this, action] { routeCommand(tidewire::commandId(action)); });
    addAction(action);  // keeps its shortcut live whatever menu holds it
}

void CCommandFrame::addCommandMenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        wireAction(action);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateCommandActions(menu->actions()); });
}

void CCommandFrame::addCommandToolBar(QToolBar* toolBar)
{
    for (QAction* action : toolBar->actions())
        wireAction(action);
    m_toolBars.append(toolBar);
    updateToolBars();
}

void CCommandFrame::addCommandKey(QAction* action)
{
    wireAction(action);
}
