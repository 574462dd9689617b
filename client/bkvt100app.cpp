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

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace {
constexpr int kModalRetryMs = 20;
}

CBKVT100App::CBKVT100App(QStringList arguments) : m_arguments(std::move(arguments))
{
    // The framework's standard handlers, over the single-document template.
    bindCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    bindCommand(ID_FILE_NEW, [this] { OnNewDocument(); });
    bindCommand(ID_FILE_OPEN, [this] { OnOpenDocument(); });
    bindCommand(ID_APP_EXIT, [this] { OnExit(); });
    bindCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

CBKVT100App::~CBKVT100App()
{
    m_frame.reset();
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
    m_template = std::make_unique<CSingleDocTemplate>(
        tidewire::loadString(IDR_MAINFRAME), [] { return std::make_unique<CBKVT100Doc>(); },
        [this] { return new CMainFrame(this); }, [] { return new CBKVT100View; });
    m_template->setFailureDetail([] {
        return tidewire::host::missingControlsDetail({tidewire::host::kTerminalClass, tidewire::host::kSocketClass});
    });
    if (!m_template->OpenDocumentFile(nullptr, m_frame))
        return false;
    tidewire::setAppName(tidewire::loadString(IDS_APP_NAME));
    m_frame->show();
    if (!m_arguments.isEmpty()) {
        const std::string host = m_arguments.first().toLatin1().toStdString();
        QTimer::singleShot(0, m_frame.get(), [this, host] {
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

CBKVT100View* CBKVT100App::view() const
{
    return m_frame ? dynamic_cast<CBKVT100View*>(m_frame->GetActiveView()) : nullptr;
}

bool CBKVT100App::routeCommand(UINT id)
{
    return m_frame ? m_frame->routeCommand(id) : tidewire::routeCommand({this}, id);
}

void CBKVT100App::OnAppAbout()
{
    CAboutDlg about(m_frame.get());
    about.exec();
}

void CBKVT100App::OnNewDocument()
{
    if (m_template)
        m_template->OpenDocumentFile(nullptr, m_frame);
}

void CBKVT100App::OnOpenDocument()
{
    if (!m_template)
        return;
    const QString path = QFileDialog::getOpenFileName(m_frame.get());
    if (!path.isEmpty())
        m_template->OpenDocumentFile(&path, m_frame);
}

void CBKVT100App::OnExit()
{
    if (!m_frame)
        return;
    // A modal dialog or box runs a loop inside some handler; the frame closes once it is gone.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(kModalRetryMs, m_frame.get(), [this] { OnExit(); });
        return;
    }
    m_frame->close();
}

void CBKVT100App::OnFilePrintSetup()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(m_printer.get(), m_frame.get());
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.exec();
}
