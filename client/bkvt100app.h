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
#include <memory>

class CBKVT100View;
class QPrinter;

class CBKVT100App : public CWinApp {
public:
    // `arguments` are the command line's words after the program name.
    explicit CBKVT100App(QStringList arguments = {});
    ~CBKVT100App() override;

    bool InitInstance() override;
    // COM uninitialised; the framework's settings are saved when the object ends.
    int ExitInstance();

    CFrameWnd* frame() const { return m_frame.get(); }
    CBKVT100View* view() const;
    bool routeCommand(UINT id);

    void OnAppAbout();
    void OnNewDocument();
    void OnOpenDocument();
    void OnExit();
    void OnFilePrintSetup();

private:
    QStringList m_arguments;
    std::unique_ptr<CSingleDocTemplate> m_template;
    std::unique_ptr<CFrameWnd> m_frame;
    std::unique_ptr<QPrinter> m_printer;  // the printer chosen by Print Setup
    bool m_comInitialized = false;
};
