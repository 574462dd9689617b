// Main frame and child frames: command routing, update handlers, orderly teardown.
#include "platform/framework/frames.h"

#include "platform/framework/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

CMDIChildWnd::CMDIChildWnd()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMDIChildWnd::~CMDIChildWnd() = default;

void CMDIChildWnd::attach(std::unique_ptr<CDocument> document, CView* view)
{
    m_document = std::move(document);
    m_view = view;
    setWidget(view);
    setWindowTitle(m_document ? m_document->GetTitle() : QString());
}

void CMDIChildWnd::destroyFrame()
{
    m_destroying = true;
    if (m_view)
        m_view->DestroyWindow();
    // The view is a Qt child and goes with the frame; the document after both.
    std::unique_ptr<CDocument> document = std::move(m_document);
    delete this;
}

bool CMDIChildWnd::OnCloseRequest()
{
    return true;
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    if (m_destroying || OnCloseRequest())
        QMdiSubWindow::closeEvent(event);
    else
        event->ignore();
}

CMDIFrameWnd::CMDIFrameWnd(CCmdTarget* application)
    : m_application(application), m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        updateTitle();
        updateToolBars();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &CMDIFrameWnd::updateToolBars);
    updateTitle();
}

CMDIFrameWnd::~CMDIFrameWnd() = default;

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    if (!active) {
        const auto all = m_mdiArea->subWindowList();
        active = all.isEmpty() ? nullptr : all.last();
    }
    return dynamic_cast<CMDIChildWnd*>(active);
}

void CMDIFrameWnd::addChildFrame(CMDIChildWnd* child)
{
    m_mdiArea->addSubWindow(child);
    m_mdiArea->setActiveSubWindow(child);
    updateTitle();
}

bool CMDIFrameWnd::routeCommand(UINT id)
{
    CMDIChildWnd* child = MDIGetActive();
    const bool taken = tidewire::routeCommand({child ? child->GetActiveView() : nullptr,
                                               child ? child->GetActiveDocument() : nullptr, child, this,
                                               m_application},
                                              id);
    // A command is what changes command states; the frame may be gone when it was Exit.
    QMetaObject::invokeMethod(this, &CMDIFrameWnd::updateToolBars, Qt::QueuedConnection);
    return taken;
}

void CMDIFrameWnd::updateCommandActions(const QList<QAction*>& actions)
{
    CMDIChildWnd* child = MDIGetActive();
    for (QAction* action : actions) {
        const UINT id = tidewire::commandId(action);
        if (id == 0)
            continue;
        CCmdUI ui(id);
        tidewire::routeCommand({child ? child->GetActiveView() : nullptr,
                                child ? child->GetActiveDocument() : nullptr, child, this,
                                m_application},
                               id, &ui);
        action->setEnabled(ui.enabled());
        if (action->isCheckable())
            action->setChecked(ui.checked());
    }
}

void CMDIFrameWnd::wireAction(QAction* action)
{
    if (tidewire::commandId(action) == 0 || action->property("tidewireWired").toBool())
        return;
    action->setProperty("tidewireWired", true);
    connect(action, &QAction::triggered, this, [this, action] {
        routeCommand(tidewire::commandId(action));
    });
    addAction(action);  // keeps its shortcut live whatever menu holds it
}

void CMDIFrameWnd::addCommandMenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        wireAction(action);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateCommandActions(menu->actions()); });
}

void CMDIFrameWnd::addCommandToolBar(QToolBar* toolBar)
{
    for (QAction* action : toolBar->actions())
        wireAction(action);
    m_toolBars.append(toolBar);
    updateToolBars();
}

void CMDIFrameWnd::updateToolBars()
{
    for (QToolBar* toolBar : m_toolBars)
        updateCommandActions(toolBar->actions());
}

void CMDIFrameWnd::bindControlBar(UINT id, QWidget* bar)
{
    bindCommand(id, [bar] { bar->setHidden(!bar->isHidden()); });
    bindUpdateCommand(id, [bar](CCmdUI& ui) { ui.SetCheck(bar->isHidden() ? 0 : 1); });
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event)
{
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(window))
            child->destroyFrame();
    }
    QMainWindow::closeEvent(event);
}

void CMDIFrameWnd::updateTitle()
{
    CMDIChildWnd* child = MDIGetActive();
    const CDocument* document = child ? child->GetActiveDocument() : nullptr;
    setWindowTitle(document ? tidewire::appName() + QStringLiteral(" - ") + document->GetTitle()
                            : tidewire::appName());
}
