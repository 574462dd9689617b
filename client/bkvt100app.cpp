// Client start-up and end.
#include "client/bkvt100app.h"

#include "client/aboutdlg.h"
#include "client/bkvt100doc.h"
#include "client/bkvt100view.h"
#include "client/clientstrings.h"
#include "components/host/missingcontrol.h"
#include "platform/com/runtime.h"
#include "platform/framework/messagebox.h"
#include "platform/framework/strings.h"

#include <QTimer>

CBKVT100App::CBKVT100App(QStringList arguments) : m_arguments(std::move(arguments))
{
    // New, Open and Exit are the framework's own handlers.
    bindCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    bindCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

CBKVT100App::~CBKVT100App()
{
    destroyMainFrame();  // the view saves its settings through COM, before it ends
    ExitInstance();
}

bool CBKVT100App::InitInstance()
{
    tidewire::setAppName(tidewire::loadString(AFX_IDS_APP_TITLE));
    if (FAILED(CoInitialize(nullptr)))
        return false;
    m_comInitialized = true;
    // The framework keeps its recent-file list there; the program itself stores nothing.
    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);
    auto singleDocument = std::make_unique<CSingleDocTemplate>(
        tidewire::loadString(IDR_MAINFRAME), [] { return std::make_unique<CBKVT100Doc>(); },
        [this] { return m_madeFrame = new CMainFrame(this); }, [this] { return new CBKVT100View(m_madeFrame); });
    singleDocument->setFailureDetail([] {
        return tidewire::host::missingControlsDetail({tidewire::host::kTerminalClass, tidewire::host::kSocketClass});
    });
    AddDocTemplate(std::move(singleDocument));
    if (!OpenDocumentFile(nullptr))
        return false;
    tidewire::setAppName(tidewire::loadString(IDS_APP_NAME));
    frame()->show();
    if (!m_arguments.isEmpty()) {
        const std::string host = m_arguments.first().toLatin1().toStdString();
        QTimer::singleShot(0, frame(), [this, host] {
            if (CBKVT100View* v = view())
                v->ConnectTo(host);
        });
    }
    return true;
}

int CBKVT100App::ExitInstance()
{
    if (std::exchange(m_comInitialized, false))
        CoUninitialize();
    return 0;
}

CFrameWnd* CBKVT100App::frame() const
{
    return static_cast<CFrameWnd*>(GetMainWnd());  // the single-document template makes only these
}

CBKVT100View* CBKVT100App::view() const
{
    return frame() ? dynamic_cast<CBKVT100View*>(frame()->GetActiveView()) : nullptr;
}

bool CBKVT100App::routeCommand(UINT id)
{
    return frame() ? frame()->routeCommand(id) : tidewire::routeCommand({this}, id);
}

void CBKVT100App::OnAppAbout()
{
    CAboutDlg about(frame());
    about.exec();
}
