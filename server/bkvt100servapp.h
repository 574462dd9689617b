// CBKVT100ServApp: the server's application object. Its start-up names the program "Tidewire"
// (every box's caption), builds the main frame and opens the one "Server" document.
#pragma once

#include "platform/framework/app.h"

class CBKVT100ServApp : public CWinApp {
public:
    CBKVT100ServApp();
    // The frame goes first: its views release their terminal controls before COM ends.
    ~CBKVT100ServApp() override;
    bool InitInstance() override;

    // Command 57664: the About box, modally.
    void OnAppAbout();

private:
    bool m_comInitialized = false;
};
