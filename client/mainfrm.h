// CMainFrame: the client's single-document main frame: menu 128, toolbar 128 (connect,
// disconnect, server info, colours), the status bar with its message pane and the CAP, NUM and
// SCRL indicators, and accelerators 128. Its message pane says whether the client is connected
// and whether typing reaches the device.
#pragma once

#include "client/viewreport.h"
#include "platform/framework/sdi.h"
#include "platform/framework/statusbar.h"

class QToolBar;

class CMainFrame : public CFrameWnd, public ViewReport {
public:
    explicit CMainFrame(CCmdTarget* application);

    // The connection state is the message pane's text while no prompt is up; the toolbar follows
    // the new state.
    void ShowConnectionState(bool connected, const QString& address, bool keyGuard, const QString& retrying) override;
    QString connectionStateText() const { return m_state; }
    // A notice goes to the message pane.
    void ShowNotice(const QString& text) override;
    QString noticeText() const;

protected:
    int OnCreate() override;

private:
    bool createToolBar();
    bool createStatusBar();
    void createMenu();
    void createAccelerators();

    CStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QString m_state;
};
