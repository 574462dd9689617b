// The child frame's first activation and its close request.
#include "server/childfrm.h"

#include <QTimer>

bool CChildFrame::OnCloseRequest()
{
    return false;
}

void CChildFrame::showEvent(QShowEvent* event)
{
    CMDIChildWnd::showEvent(event);
    if (m_firstActivation == 0) {
        m_firstActivation = 1;
        QTimer::singleShot(0, this, [this] { showMaximized(); });
    }
}
