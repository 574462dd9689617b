// CBKVT100ServView: the server document's view, and the device's terminal on the server. It
// hosts the VT220 terminal control (child 61446) over its whole area, creates the hidden engine
// window (child 61447) and the hidden connection list, starts the engine after its first update,
// loads the terminal at every start, writes what the operator types to the serial port, and
// handles the port, break, connection list, colour and help commands.
#pragma once

#include "components/host/eventsink.h"
#include "components/host/vt.h"
#include "platform/framework/docview.h"
#include "server/connectionlistdlg.h"
#include "server/serverenginewnd.h"
#include "server/web/webviewer.h"

#include <memory>
#include <string>

class CStatusBar;

class CBKVT100ServView : public CView {
public:
    // `unattended`: its engine never asks (CServerEngineWnd::SetUnattended). `statusBar` (not
    // owned; may be null) is the frame's, whose idle text says how the server stands.
    explicit CBKVT100ServView(bool unattended = false, CStatusBar* statusBar = nullptr);
    ~CBKVT100ServView() override;

    void OnInitialUpdate() override;
    CServerEngineWnd* GetEngine() const { return m_pEngine.get(); }
    tidewire::host::CVt* GetTerminal() const { return m_pTerminal.get(); }
    CConnectionListDlg* GetConnectionList() const { return m_pConnectionList.get(); }
    CWebViewer* GetWebViewer() const { return m_pWebViewer.get(); }

    // "Brackenford server started": the terminal is loaded with "BKVT100Config" and font 7, and
    // the start byte 0x17 goes to the port. -1 without a terminal.
    LRESULT OnServerStarted(WPARAM, LPARAM);
    // Text the terminal sends towards its host (8-bit): written to the serial port; dropped while
    // the port is closed.
    void OnTerminalData(const std::string& text);

    void OnPortConfiguration();
    void OnRedrawRequest();
    void OnSendBreak();  // Serial > Send Break, Ctrl+Break: a break through the port
    void OnReplayScreen();
    void OnConnections();
    void OnListening();
    void OnTyping();
    void OnWebViewer();
    void OnColors();
    void OnEncoding(bool utf8);
    bool terminalRunning() const;
    void OnHelpContents();

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The operator's choice on a connection list row, applied to that client.
    void OnConnectionRowAction(const QString& address, UINT port, RowAction action);
    static void warnUnsaved();
    // What the terminal or a browser typed, to the port; false when the port could not take it.
    bool writeToPort(const std::string& text);
    // The terminal's cells, for the browser door, and the door's keyboard.
    CWebViewer::ScreenSource screenSource() const;
    void attachWebKeyboard();

    // The engine's report here: its boxes, and the frame's status bar saying how the server
    // stands and what trouble it carries on with.
    class Report : public EngineReport {
    public:
        Report(CBKVT100ServView* view, CStatusBar* statusBar) : EngineReport(view), m_statusBar(statusBar) {}
        void stateChanged(const EngineState& state) override;

    private:
        CStatusBar* m_statusBar;  // not owned; may be null
    };

    tidewire::host::CEventSinkMap m_eventSinks;
    Report m_report;
    std::unique_ptr<CServerEngineWnd> m_pEngine;
    bool m_unattended;
    std::unique_ptr<tidewire::host::CVt> m_pTerminal;
    std::unique_ptr<CConnectionListDlg> m_pConnectionList;
    std::unique_ptr<CWebViewer> m_pWebViewer;  // none while [Web] keeps the door closed
};
