// The single-document frame and template: creation order, command route, orderly teardown.
#include "platform/framework/sdi.h"

#include "platform/framework/messagebox.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>
#include <utility>

namespace {

constexpr int kIdleUpdateMs = 500;

}  // namespace

CFrameWnd::CFrameWnd(CCmdTarget* application) : m_application(application)
{
    m_idleUpdate.setInterval(kIdleUpdateMs);
    connect(&m_idleUpdate, &QTimer::timeout, this, [this] {
        for (QToolBar* toolBar : m_toolBars)
            if (toolBar->isVisible())
                updateCommandActions(toolBar->actions());
    });
}

CFrameWnd::~CFrameWnd()
{
    delete m_view;  // normally gone with closeEvent already
}

bool CFrameWnd::LoadFrame()
{
    return OnCreate() != -1;
}

int CFrameWnd::OnCreate()
{
    return 0;
}

void CFrameWnd::attach(std::unique_ptr<CDocument> document, CView* view)
{
    m_document = std::move(document);
    m_view = view;
    setCentralWidget(view);
    updateTitle();
}

void CFrameWnd::setFrameTitle(const QString& title)
{
    m_frameTitle = title;
    updateTitle();
}

void CFrameWnd::updateTitle()
{
    const QString document = m_document ? m_document->GetTitle() : QString();
    setWindowTitle(document.isEmpty() ? m_frameTitle : document + QStringLiteral(" - ") + m_frameTitle);
}

bool CFrameWnd::routeCommand(UINT id)
{
    return tidewire::routeCommand({m_view, m_document.get(), this, m_application}, id);
}

void CFrameWnd::updateCommandActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        const UINT id = tidewire::commandId(action);
        if (id == 0)
            continue;
        CCmdUI ui(id);
        tidewire::routeCommand({m_view, m_document.get(), this, m_application}, id, &ui);
        action->setEnabled(ui.enabled());
        if (action->isCheckable())
            action->setChecked(ui.checked());
    }
}

void CFrameWnd::wireAction(QAction* action)
{
    if (tidewire::commandId(action) == 0 || action->property("tidewireWired").toBool())
        return;
    action->setProperty("tidewireWired", true);
    connect(action, &QAction::triggered, this, [this, action] { routeCommand(tidewire::commandId(action)); });
    addAction(action);  // keeps its shortcut live whatever menu holds it
}

void CFrameWnd::addCommandMenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        wireAction(action);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateCommandActions(menu->actions()); });
}

void CFrameWnd::addCommandToolBar(QToolBar* toolBar)
{
    for (QAction* action : toolBar->actions())
        wireAction(action);
    m_toolBars.append(toolBar);
    m_idleUpdate.start();
}

void CFrameWnd::addCommandKey(QAction* action)
{
    wireAction(action);
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
    m_idleUpdate.stop();
    if (m_view) {
        m_view->DestroyWindow();
        delete std::exchange(m_view, nullptr);
    }
    m_document.reset();
    QMainWindow::closeEvent(event);
}

CSingleDocTemplate::CSingleDocTemplate(QString docString, std::function<std::unique_ptr<CDocument>()> makeDocument,
                                       std::function<CFrameWnd*()> makeFrame, std::function<CView*()> makeView)
    : m_docString(std::move(docString)), m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)), m_makeView(std::move(makeView))
{
}

// The framework's own report when a document's frame or view cannot be made.
CDocument* CSingleDocTemplate::failedToCreate() const
{
    tidewire::messageBoxWithDetail(QStringLiteral("Failed to create empty document."),
                                   m_failureDetail ? m_failureDetail() : QString(), MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
}

QString CSingleDocTemplate::GetDocString(int index) const
{
    const QStringList parts = m_docString.split(QLatin1Char('\n'));
    return index >= 0 && index < parts.size() ? parts[index] : QString();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString* path, std::unique_ptr<CFrameWnd>& frame)
{
    if (frame && frame->GetActiveDocument()) {
        CDocument* document = frame->GetActiveDocument();
        if (!(path ? document->OnOpenDocument(*path) : document->OnNewDocument()))
            return nullptr;
        frame->updateTitle();
        if (CView* view = frame->GetActiveView())
            view->OnInitialUpdate();
        return document;
    }
    std::unique_ptr<CDocument> document = m_makeDocument();
    if (!document || !(path ? document->OnOpenDocument(*path) : document->OnNewDocument()))
        return nullptr;
    std::unique_ptr<CFrameWnd> made(m_makeFrame());
    if (!made || !made->LoadFrame())
        return failedToCreate();
    made->setFrameTitle(GetDocString(0));
    CView* view = m_makeView();
    view->setDocument(document.get());
    if (!view->Create(made.get(), QString(), AFX_IDW_PANE_FIRST, true)) {
        delete view;
        return failedToCreate();
    }
    CDocument* opened = document.get();
    made->attach(std::move(document), view);
    frame = std::move(made);
    view->OnInitialUpdate();
    return opened;
}
