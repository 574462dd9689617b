// CMainFrame: the server's multi-document main frame. Toolbar 128 (port configuration, connection
// list, terminal colours), the status bar with its message pane and the CAP, NUM and SCRL
// indicators, menu 128 while no document is open and menu 129 while one is, and accelerator
// table 128.
#pragma once

#include "platform/framework/frames.h"
#include "platform/framework/statusbar.h"

#include <QList>

class QMenu;

class CMainFrame : public CMDIFrameWnd {
public:
    explicit CMainFrame(CCmdTarget* application);

    // OnCreate's work: toolbar, status bar, menus, accelerators, docking. False when any of it
    // can't be made.
    bool LoadFrame();

    QToolBar* toolBar() const { return m_pToolBar; }
    CStatusBar* statusBarPanes() const { return m_pStatusBar; }
    // Menu 128 (false) or 129 (true) in the menu bar.
    void showDocumentMenu(bool documentOpen);
    bool documentMenuShown() const { return m_documentMenuShown; }

private:
    bool createToolBar();
    bool createStatusBar();
    QList<QMenu*> buildMenu(bool documentMenu);
    void addEncodingMenu(QMenu* options);
    void addAccelerators();

    CStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QList<QMenu*> m_menu128;
    QList<QMenu*> m_menu129;
    bool m_documentMenuShown = false;
};
