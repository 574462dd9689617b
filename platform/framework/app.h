// The application object and its document template: InitInstance builds the main frame, the
// template makes document, frame and view together for the new and open commands. The
// application's standard handlers (New, Open, Print Setup, Exit) serve both kinds of main frame.
#pragma once

#include "platform/framework/cmdtarget.h"
#include "platform/framework/frames.h"
#include "platform/framework/recentfiles.h"

#include <functional>
#include <memory>

class QString;
class CWinApp;

// What makes a program's documents with their frames and views.
class CDocTemplate {
public:
    virtual ~CDocTemplate() = default;
    // A new document (path null) or one opened from *path, shown in `app`'s main frame; null,
    // with nothing left over, when a step fails.
    virtual CDocument* OpenDocumentFile(const QString* path, CWinApp& app) = 0;
};

// Makes one kind of document with its child frame and view inside a multi-document main frame.
class CMultiDocTemplate : public CDocTemplate {
public:
    CMultiDocTemplate(std::function<std::unique_ptr<CDocument>()> makeDocument,
                      std::function<CMDIChildWnd*()> makeFrame, std::function<CView*()> makeView);

    // The document's OnNewDocument or OnOpenDocument, then its frame and view (whose Create may
    // fail), shown in the application's multi-document main frame, then the view's
    // OnInitialUpdate.
    CDocument* OpenDocumentFile(const QString* path, CWinApp& app) override;

private:
    std::function<std::unique_ptr<CDocument>()> m_makeDocument;
    std::function<CMDIChildWnd*()> m_makeFrame;
    std::function<CView*()> m_makeView;
};

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    // Builds the main frame and the first document; false ends the program.
    virtual bool InitInstance() = 0;

    void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    // The main frame, of either kind; mainFrame() is the multi-document one (null for another).
    CCommandFrame* GetMainWnd() const { return m_mainFrame.get(); }
    CMDIFrameWnd* mainFrame() const;
    void setMainFrame(std::unique_ptr<CCommandFrame> frame);

    // A new document (path null) or one opened from *path, through the template; null when none
    // was made.
    CDocument* OpenDocumentFile(const QString* path);

    // The standard handlers of File New, File Open and Exit (bound by the constructor). Exit
    // cancels any open modal dialog first and closes the main frame when its handler has returned.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    // Print Setup (57606): the application printer's page set-up; a program binds it if it has it.
    void OnFilePrintSetup();

    // Deletes the main frame (closing it first if it is still open).
    void destroyMainFrame();

    // The framework's per-user settings (the recent-file list of `maxRecentFiles` entries) live
    // under HKEY_CURRENT_USER\Software\<key>\<program title, string 57344>. They are read here
    // and written back when the application object ends.
    void SetRegistryKey(const QString& key);
    void LoadStdProfileSettings(int maxRecentFiles = 4);
    const tidewire::RecentFileList* recentFiles() const { return m_recentFiles.get(); }

private:
    QString m_registryKey;
    std::unique_ptr<tidewire::RecentFileList> m_recentFiles;
    std::unique_ptr<CDocTemplate> m_template;
    std::unique_ptr<CCommandFrame> m_mainFrame;
};
