// CBKVT100App: the client's application object. Start-up initialises COM for the GUI thread
// (a failure ends the program silently), sets the framework's registry key, registers the
// single-document template, opens the new document with the main frame and the view, then names
// the program "Tidewire" (every box's caption) and shows the frame. With a HOST argument the view
// connects to HOST at once; the stored server address is not touched.
#pragma once

#include "client/mainfrm.h"
#include "platform/framework/app.h"
#include "platform/framework/sdi.h"

#include <QStringList>

class CBKVT100View;

class CBKVT100App : public CWinApp {
public:
    // `arguments` are the command line's words after the program name.
    explicit CBKVT100App(QStringList arguments = {});
    ~CBKVT100App() override;

    bool InitInstance() override;
    // COM uninitialised; the framework's settings are saved when the object ends.
    int ExitInstance();

    CFrameWnd* frame() const;
    CBKVT100View* view() const;
    bool routeCommand(UINT id);

    void OnAppAbout();
    // The exit command, as a logout or a service manager's stop asks for it too.
    void OnExit() { OnAppExit(); }

private:
    QStringList m_arguments;
    bool m_comInitialized = false;
    // The frame the document template made last (not owned): the template makes the view right
    // after it, and the frame is that view's report.
    CMainFrame* m_madeFrame = nullptr;
};
