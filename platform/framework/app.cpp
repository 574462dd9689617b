// The application object and the multi-document template.
#include "platform/framework/app.h"

#include "platform/framework/printing.h"
#include "platform/framework/strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace {
constexpr int kModalRetryMs = 20;
constexpr UINT kProgramTitle = 57344;
}

CMultiDocTemplate::CMultiDocTemplate(std::function<std::unique_ptr<CDocument>()> makeDocument,
                                     std::function<CMDIChildWnd*()> makeFrame,
                                     std::function<CView*()> makeView)
    : m_makeDocument(std::move(makeDocument)), m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView))
{
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString* path, CWinApp& app)
{
    CMDIFrameWnd* mainFrame = app.mainFrame();
    if (!mainFrame)
        return nullptr;
    std::unique_ptr<CDocument> document = m_makeDocument();
    if (!document || !(path ? document->OnOpenDocument(*path) : document->OnNewDocument()))
        return nullptr;
    CMDIChildWnd* frame = m_makeFrame();
    CView* view = m_makeView();
    view->setDocument(document.get());
    if (!view->Create(frame, QString(), 59648 /* first pane */, true)) {
        delete view;
        delete frame;
        return nullptr;
    }
    CDocument* opened = document.get();
    frame->attach(std::move(document), view);
    mainFrame->addChildFrame(frame);
    frame->show();
    view->OnInitialUpdate();
    return opened;
}

CWinApp::CWinApp()
{
    bindCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    bindCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    bindCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CWinApp::~CWinApp()
{
    destroyMainFrame();
    if (m_recentFiles)
        m_recentFiles->save();
}

void CWinApp::SetRegistryKey(const QString& key)
{
    m_registryKey = key;
}

void CWinApp::LoadStdProfileSettings(int maxRecentFiles)
{
    if (m_registryKey.isEmpty() || maxRecentFiles <= 0)
        return;
    m_recentFiles = std::make_unique<tidewire::RecentFileList>(
        m_registryKey, tidewire::loadString(kProgramTitle), maxRecentFiles);
    m_recentFiles->load();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    m_template = std::move(docTemplate);
}

CMDIFrameWnd* CWinApp::mainFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(m_mainFrame.get());
}

void CWinApp::setMainFrame(std::unique_ptr<CCommandFrame> frame)
{
    m_mainFrame = std::move(frame);
}

CDocument* CWinApp::OpenDocumentFile(const QString* path)
{
    return m_template ? m_template->OpenDocumentFile(path, *this) : nullptr;
}

void CWinApp::OnFileNew()
{
    OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    if (!m_template)
        return;
    const QString path = QFileDialog::getOpenFileName(m_mainFrame.get());
    if (!path.isEmpty() && OpenDocumentFile(&path) && m_recentFiles)
        m_recentFiles->add(path);
}

void CWinApp::OnAppExit()
{
    if (!m_mainFrame)
        return;
    // A modal dialog or box runs a loop inside some handler; closing the frame under it would pull
    // that handler's window away. Such a dialog is cancelled first, and the exit follows once its
    // handler has returned.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(kModalRetryMs, m_mainFrame.get(), [this] { OnAppExit(); });
        return;
    }
    m_mainFrame->close();
}

void CWinApp::OnFilePrintSetup()
{
    tidewire::printSetup(m_mainFrame.get());
}

void CWinApp::destroyMainFrame()
{
    // Closing takes the documents and their views down in order; a closed frame has none left.
    if (m_mainFrame)
        m_mainFrame->close();
    m_mainFrame.reset();
}
