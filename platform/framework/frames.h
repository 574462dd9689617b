// Frame windows: the multi-document main frame (a QMainWindow around a QMdiArea) and its child
// frames, each holding one view of one document. The main frame routes every command through
// active view, document, child frame, main frame, application (CCommandFrame), and also updates
// its toolbar buttons at every change of the active document window.
#pragma once

#include "platform/framework/commandframe.h"
#include "platform/framework/docview.h"

#include <QMdiSubWindow>
#include <memory>

class QMdiArea;

// Standard command numbers of the framework.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Takes the document and the view (created, not yet shown) as this frame's own.
    void attach(std::unique_ptr<CDocument> document, CView* view);
    CView* GetActiveView() const { return m_view; }
    CDocument* GetActiveDocument() const { return m_document.get(); }

    // Closes the frame for good, whatever OnCloseRequest says: destroys the view's window (its
    // OnDestroy runs), then the view and the document. The object deletes itself.
    void destroyFrame();

protected:
    // A user's close request; false ignores it.
    virtual bool OnCloseRequest();
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CDocument> m_document;
    CView* m_view = nullptr;  // a Qt child of this frame
    bool m_destroying = false;
};

class CMDIFrameWnd : public CCommandFrame {
public:
    // `application` is the last command target of the route (may be null).
    explicit CMDIFrameWnd(CCmdTarget* application);
    ~CMDIFrameWnd() override;

    QMdiArea* mdiArea() const { return m_mdiArea; }
    CMDIChildWnd* MDIGetActive() const;
    void addChildFrame(CMDIChildWnd* child);

    // The standard bar command: `id` (59392 toolbar, 59393 status bar) shows or hides `bar`, and
    // its menu item is checked while the bar is shown.
    void bindControlBar(UINT id, QWidget* bar);

protected:
    // Closing the main frame destroys every child frame first (views, documents), then the frame.
    void closeEvent(QCloseEvent* event) override;
    void updateTitle();
    FrameTargets frameTargets() const override;

private:
    QMdiArea* m_mdiArea;
};
