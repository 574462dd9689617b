// Main frame and child frames: command routing, update handlers, orderly teardown.
#include "platform/framework/frames.h"

#include "platform/framework/messagebox.h"

#include <QCloseEvent>
#include <QMdiArea>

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

CMDIFrameWnd::CMDIFrameWnd(CCmdTarget* application) : CCommandFrame(application), m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        updateTitle();
        updateToolBars();
    });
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

CCommandFrame::FrameTargets CMDIFrameWnd::frameTargets() const
{
    CMDIChildWnd* child = MDIGetActive();
    if (!child)
        return {};
    return {child->GetActiveView(), child->GetActiveDocument(), child};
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
