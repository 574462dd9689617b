// The application object and its document template: InitInstance builds the main frame, the
// template makes document, child frame and view together for the new and open commands.
#pragma once

#include "platform/framework/cmdtarget.h"
#include "platform/framework/frames.h"
#include "platform/framework/recentfiles.h"

#include <functional>
#include <memory>

class QString;

// Makes one kind of document with its child frame and view inside a multi-document main frame.
class CMultiDocTemplate {
public:
    CMultiDocTemplate(std::function<std::unique_ptr<CDocument>()> makeDocument,
                      std::function<CMDIChildWnd*()> makeFrame, std::function<CView*()> makeView);

    // A new document (path null) or one opened from *path: the document's OnNewDocument or
    // OnOpenDocument, then its frame and view (whose Create may fail), shown in `mainFrame`, then
    // the view's OnInitialUpdate. Null, with nothing left over, when a step fails.
    CDocument* OpenDocumentFile(const QString* path, CMDIFrameWnd* mainFrame);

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

    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);
    CMDIFrameWnd* mainFrame() const { return m_mainFrame.get(); }
    void setMainFrame(std::unique_ptr<CMDIFrameWnd> frame);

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
    std::unique_ptr<CMultiDocTemplate> m_template;
    std::unique_ptr<CMDIFrameWnd> m_mainFrame;
};
