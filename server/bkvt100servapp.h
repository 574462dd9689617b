// CBKVT100ServApp: the server's application object. Its start-up names the program "Tidewire"
// (every box's caption), builds the main frame and opens the one "Server" document.
#pragma once

#include "platform/framework/app.h"

class CServerEngineWnd;
class CStatusBar;

class CBKVT100ServApp : public CWinApp {
public:
    // `unattended`: no window is shown and the engine never asks (CServerEngineWnd::SetUnattended).
    explicit CBKVT100ServApp(bool unattended = false);
    // The frame goes first: its views release their terminal controls before COM ends.
    ~CBKVT100ServApp() override;
    bool InitInstance() override;

    // Command 57664: the About box, modally.
    void OnAppAbout();
    // The "Server" document's engine (null before InitInstance made it).
    CServerEngineWnd* engine() const;

private:
    bool m_comInitialized = false;
    bool m_unattended;
    CStatusBar* m_statusBar = nullptr;  // the main frame's, handed to each view it makes
};
