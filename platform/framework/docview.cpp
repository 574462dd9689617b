// Documents and views.
#include "platform/framework/docview.h"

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
