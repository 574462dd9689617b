// CBKVT100ServView: the server document's view. It creates the hidden engine window (child 61447)
// and the area where the terminal control goes, starts the engine after its first update, and
// forwards the port configuration command to the engine.
#pragma once

#include "platform/framework/docview.h"
#include "server/serverenginewnd.h"

#include <QByteArray>
#include <memory>

class CBKVT100ServView : public CView {
public:
    CBKVT100ServView();
    ~CBKVT100ServView() override;

    void OnInitialUpdate() override;
    CServerEngineWnd* GetEngine() const { return m_pEngine.get(); }

    // "Brackenford server started": the start byte 0x17 goes to the port.
    LRESULT OnServerStarted(WPARAM, LPARAM);
    // Text the terminal sends towards its host: written to the serial port, dropped while there
    // is no port file.
    void OnTerminalData(const QByteArray& text);

protected:
    int OnCreate() override;
    void OnDestroy() override;

private:
    void OnPortConfiguration();

    std::unique_ptr<CServerEngineWnd> m_pEngine;
    QWidget* m_terminalArea = nullptr;  // a Qt child: where the terminal control is shown
};
