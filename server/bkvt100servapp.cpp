// Server start-up: document template, application name, main frame, first document.
#include "server/bkvt100servapp.h"

#include "components/host/missingcontrol.h"
#include "platform/com/runtime.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/strings.h"
#include "server/aboutdlg.h"
#include "server/bkvt100servdoc.h"
#include "server/bkvt100servview.h"
#include "server/childfrm.h"
#include "server/mainfrm.h"
#include "server/serverimages.h"

#include <QApplication>
#include "server/serverstrings.h"

CBKVT100ServApp::CBKVT100ServApp(bool unattended) : m_unattended(unattended)
{
    bindCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    bindCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

CBKVT100ServApp::~CBKVT100ServApp()
{
    destroyMainFrame();
    if (m_comInitialized)
        CoUninitialize();
}

void CBKVT100ServApp::OnAppAbout()
{
    CAboutDlg about(mainFrame());
    about.exec();
}

bool CBKVT100ServApp::InitInstance()
{
    // Hosting the terminal control needs the object runtime on this thread.
    if (FAILED(CoInitialize(nullptr)))
        return false;
    m_comInitialized = true;
    // The framework keeps its recent-file list there; the program itself stores nothing.
    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);
    AddDocTemplate(std::make_unique<CMultiDocTemplate>(
        [] { return std::make_unique<CBKVT100ServDoc>(); }, [] { return new CChildFrame; },
        [this] { return new CBKVT100ServView(m_unattended, m_statusBar); }));
    tidewire::setAppName(tidewire::loadString(IDR_MAINFRAME));
    auto frame = std::make_unique<CMainFrame>(this);
    if (!frame->LoadFrame())
        return false;
    m_statusBar = frame->statusBarPanes();
    QApplication::setWindowIcon(programIcon());
    setMainFrame(std::move(frame));
    if (!m_unattended)
        mainFrame()->show();
    // No command-line arguments: a new "Server" document, whose view starts the engine.
    OnFileNew();
    if (!mainFrame()->MDIGetActive()) {
        // The view could not be made: most often the terminal control is not registered.
        tidewire::messageBoxWithDetail(QStringLiteral("Failed to create empty document."),
                                       tidewire::host::missingControlsDetail({tidewire::host::kTerminalClass}),
                                       MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

CServerEngineWnd* CBKVT100ServApp::engine() const
{
    CMDIChildWnd* child = mainFrame() ? mainFrame()->MDIGetActive() : nullptr;
    auto* view = child ? dynamic_cast<CBKVT100ServView*>(child->GetActiveView()) : nullptr;
    return view ? view->GetEngine() : nullptr;
}
