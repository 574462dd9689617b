// The server view: engine window creation, start, the start byte and the port command.
#include "server/bkvt100servview.h"

#include "server/servermessages.h"
#include "server/serverstrings.h"

#include <QVBoxLayout>
#include <new>

CBKVT100ServView::CBKVT100ServView()
{
    bindMessage(serverMessages().serverStarted, this, &CBKVT100ServView::OnServerStarted);
    bindCommand(ID_PORT_CONFIGURATION, [this] { OnPortConfiguration(); });
    bindUpdateCommand(ID_PORT_CONFIGURATION, [](CCmdUI&) {});  // stays enabled
}

CBKVT100ServView::~CBKVT100ServView()
{
    m_pEngine.reset();
}

int CBKVT100ServView::OnCreate()
{
    if (CView::OnCreate() == -1)
        return -1;
    m_terminalArea = new QWidget(this);
    m_terminalArea->setObjectName(QStringLiteral("terminalArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_terminalArea);

    m_pEngine.reset(new (std::nothrow) CServerEngineWnd(this, nullptr));
    if (!m_pEngine
        || !m_pEngine->Create(this, QStringLiteral("Brackenford VT100 server"), IDC_SERVER_ENGINE, false))
        return -1;
    return 0;
}

void CBKVT100ServView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (m_pEngine)
        m_pEngine->Start();
}

LRESULT CBKVT100ServView::OnServerStarted(WPARAM, LPARAM)
{
    // The terminal's configuration and font are loaded here once the terminal control is hosted.
    OnTerminalData(QByteArray(1, '\x17'));
    return 0;
}

void CBKVT100ServView::OnTerminalData(const QByteArray& text)
{
    if (!m_pEngine || !m_pEngine->GetPortFile())
        return;
    m_pEngine->GetPortFile()->Write(text.constData(), static_cast<UINT>(text.size()));
}

void CBKVT100ServView::OnPortConfiguration()
{
    if (m_pEngine)
        m_pEngine->ConfigurePort();
}

void CBKVT100ServView::OnDestroy()
{
    if (m_pEngine)
        m_pEngine->DestroyWindow();
    CView::OnDestroy();
}
