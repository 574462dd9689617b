// The single-document interface: one main frame (a QMainWindow) whose central widget is the one
// view of the one document, and the template that makes document, frame and view together. The
// frame routes every command through view, document, frame and application (CCommandFrame).
#pragma once

#include "platform/framework/app.h"
#include "platform/framework/commandframe.h"
#include "platform/framework/docview.h"

#include <functional>
#include <memory>

constexpr UINT AFX_IDW_PANE_FIRST = 59648;  // the child id of a frame's view

class CFrameWnd : public CCommandFrame {
public:
    // `application` is the last command target of the route (may be null).
    explicit CFrameWnd(CCmdTarget* application);
    ~CFrameWnd() override;

    // Builds the frame's own parts (OnCreate); false when OnCreate gives -1.
    bool LoadFrame();

    // Takes the document and the view (created, not yet shown) as this frame's own.
    void attach(std::unique_ptr<CDocument> document, CView* view);
    CView* GetActiveView() const { return m_view; }
    CDocument* GetActiveDocument() const { return m_document.get(); }
    // The caption: "<document title> - <frame title>".
    void setFrameTitle(const QString& title);
    void updateTitle();

protected:
    virtual int OnCreate();
    // Closing destroys the view's window (its OnDestroy runs), then the view and the document.
    void closeEvent(QCloseEvent* event) override;
    FrameTargets frameTargets() const override;

private:
    std::unique_ptr<CDocument> m_document;
    CView* m_view = nullptr;  // a Qt child of this frame, deleted by closeEvent
    QString m_frameTitle;
};

// Makes the one document with its frame and view; later new and open commands reuse them.
class CSingleDocTemplate : public CDocTemplate {
public:
    // `docString` holds the template's substrings separated by '\n' (frame title first).
    CSingleDocTemplate(QString docString, std::function<std::unique_ptr<CDocument>()> makeDocument,
                       std::function<CFrameWnd*()> makeFrame, std::function<CView*()> makeView);

    // Substring `index` of the document string (0: frame title, 2: new-file name, 5: file type id).
    QString GetDocString(int index) const;

    // A new document (path null) or one opened from *path. The first call makes document, frame
    // (LoadFrame) and view (its Create may fail) and makes the frame the application's main frame;
    // later calls reuse them. Then the view's OnInitialUpdate. Null, with nothing new left over,
    // when a step fails; a frame or view that cannot be made is reported in a box ("Failed to
    // create empty document.").
    CDocument* OpenDocumentFile(const QString* path, CWinApp& app) override;
    // What that box says below its text, asked when it is shown (the program names what its view
    // lacked); none when unset or empty.
    void setFailureDetail(std::function<QString()> detail) { m_failureDetail = std::move(detail); }

private:
    CDocument* failedToCreate() const;

    QString m_docString;
    std::function<std::unique_ptr<CDocument>()> m_makeDocument;
    std::function<CFrameWnd*()> m_makeFrame;
    std::function<CView*()> m_makeView;
    std::function<QString()> m_failureDetail;
};
