// Documents and views.
#include "platform/framework/docview.h"

#include "platform/framework/frames.h"
#include "platform/framework/printing.h"

bool CDocument::OnNewDocument()
{
    m_modified = false;
    return true;
}

bool CDocument::OnOpenDocument(const QString&)
{
    m_modified = false;
    return true;
}

void CView::OnInitialUpdate()
{
}

void CView::OnDraw(QPainter&, QPrinter&)
{
}

void CView::bindPrintCommands()
{
    const auto draw = [this](QPainter& painter, QPrinter& printer) { OnDraw(painter, printer); };
    const auto title = [this] { return m_document ? m_document->GetTitle() : QString(); };
    bindCommand(ID_FILE_PRINT, [this, draw, title] { tidewire::printPage(window(), title(), false, draw); });
    bindCommand(ID_FILE_PRINT_DIRECT, [this, draw, title] { tidewire::printPage(window(), title(), true, draw); });
    bindCommand(ID_FILE_PRINT_PREVIEW, [this, draw, title] { tidewire::printPreview(window(), title(), draw); });
}
