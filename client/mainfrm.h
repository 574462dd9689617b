// CMainFrame: the client's single-document main frame: menu 128, toolbar 128 (connect,
// disconnect, server info, colours), the status bar with its message pane and the CAP, NUM and
// SCRL indicators, and accelerators 128. Its message pane says whether the client is connected
// and whether typing reaches the device.
#pragma once

#include "platform/framework/sdi.h"

class QLabel;
class QStatusBar;
class QToolBar;
class LockIndicators;

class CMainFrame : public CFrameWnd {
public:
    explicit CMainFrame(CCmdTarget* application);

    // "Connected to ADDRESS" or "Disconnected", and the KeyGuard state.
    void ShowConnectionState(bool connected, const QString& address, bool keyGuard);
    QString connectionStateText() const;

protected:
    int OnCreate() override;

private:
    bool createToolBar();
    bool createStatusBar();
    void createMenu();
    void createAccelerators();

    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_state = nullptr;  // the message pane's text while no prompt is shown
    LockIndicators* m_locks = nullptr;
};
