// The VT220 terminal control: one component object serving the control's dispatch interface
// (operations and properties by DISPID), IHostedControl (its window and its event sink) and the
// emulator's events. Host output goes through a TerminalFeed, so a large write is parsed on the
// feed's thread while the writer goes on. The emulator's events are collected while it runs, on
// whichever thread parses, and delivered on the GUI thread once it has returned: bytes towards
// the host fired as OnData (DISPID 3), faults as OnError (DISPID 4), bells and screen changes
// passed to the widget. A call that arrives while another call into the control is running is
// refused, but for host output while one of the control's dialogs runs the event loop: it is
// parsed as it comes, so nothing is lost, and its events wait for the dialog's end.
//
// Printing that the host starts asks once per connection (each Initialize begins one) unless the
// configuration's host_print says allow or deny; its bytes wait, in order with the user's, until
// the answer, and what is denied never reaches the printer. The question is a message box posted
// to the event loop, so the writer (the server's serial pass) never waits for the user.
//
// Locks: m_eventsLock guards m_events; it is taken inside the feed's terminal lock (the emulator's
// events, the parsed handler) and never held while taking that lock or calling out.
#pragma once

#include "components/host/hostedcontrol.h"
#include "components/host/vtcontract.h"
#include "components/vt220/emulator/terminal.h"
#include "components/vt220/guiwakeup.h"
#include "components/vt220/printer.h"
#include "components/vt220/servermodule.h"
#include "components/vt220/terminalfeed.h"
#include "components/vt220/vtconfig.h"
#include "components/vt220/vtwidget.h"

#include "platform/com/classfactory.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch_table.h"

#include <QPointer>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace tidewire::vt220 {

using namespace tidewire::host;  // the contract's DISPIDs

// The result of a call refused because another call into the control is running.
inline constexpr HRESULT kCallRejected = static_cast<HRESULT>(0x80010001u);

class VT220Control final : public com::Object<VT220Control, com::DispatchFromTable<DVT220, VT220Control>, IHostedControl>,
                           private vt::TerminalEvents {
public:
    using Module = com::LibraryCounts;

    VT220Control();

    // IHostedControl
    HRESULT Create(QWidget* parent, const char* windowText, DWORD style, const ControlRect& rect,
                   UINT childId) override;
    HRESULT Advise(IDispatch* sink) override;
    QWidget* Widget() override;

    static const com::DispatchTable& dispatchTable();

    // The operations, each run under the call guard by the table's handlers.
    bool initialize(const std::string& name);
    void writeData(std::string text);
    bool vtFont(int number);
    bool configureColor();
    bool saveConfig(const std::string& name);
    bool destroy();
    const std::string& configurationName() const { return m_configName; }
    std::string screenSnapshot(int historyLines);
    std::string screenCells();
    // The lines as a user copies them (screentext.h), history first when asked; as far as written.
    QString screenText(bool withHistory);
    std::string keyBytes(int key, int modifiers, const QString& text, bool autoRepeat);
    bool showHelp = true;
    void setNumLockMode(bool on);
    bool numLockMode() const { return m_numLockMode; }
    void setShowScrollbars(bool on);
    bool showScrollbars() const { return m_showScrollbars; }
    void setEnableClipboard(bool on);
    bool enableClipboard() const { return m_enableClipboard; }
    // The configuration's encoding; a running terminal reads host bytes in it from now on.
    void setUtf8(bool on);
    bool utf8() const { return m_config.encoding == vt::Encoding::Utf8; }

    // Runs `call` unless another call is running (then kCallRejected).
    template <class F>
    HRESULT guarded(F&& call);
    // WriteData: guarded, or taken while one of the control's dialogs runs.
    HRESULT putWriteData(std::string text);

private:
    friend Object;
    ~VT220Control();

    // vt::TerminalEvents
    void sendToHost(std::string_view bytes) override;
    void bell() override;
    bool print(std::string_view bytes) override;
    bool printFromHost(std::string_view bytes) override;
    vt::PrinterStatus printerStatus() override;
    void error(vt::ErrorCode code, std::string_view message) override;
    void resized(int cols, int rows) override;
    void modesChanged() override;

    bool notePrinted(bool fromHost, std::string_view bytes);
    void applyConfig();
    template <class F>
    auto inDialog(F&& run);
    void postDelivery();
    void deliverPrinted();
    void printNow(const std::string& bytes);
    std::optional<bool> hostPrintAllowed() const;
    void postHostPrintQuestion();
    void askHostPrint();
    void parsedElsewhere();
    void deliverEvents();
    void fire(DISPID event, VARIANT& argument);

    std::unique_ptr<vt::Terminal> m_terminal;
    // Brings the news of a parse on the feed's thread to the GUI thread.
    GuiWakeup m_parsedWakeup;
    std::atomic<bool> m_deliveryPosted {false};
    // A frame is scheduled that will show every parse finished before it starts.
    std::atomic<bool> m_frameComing {false};
    QPointer<VtWidget> m_widget;
    PrinterOutput m_printer;
    std::atomic<vt::PrinterStatus> m_printerStatus {vt::PrinterStatus::Ready};  // as it last answered
    com::ComPtr<IDispatch> m_sink;
    VtConfig m_config;
    std::string m_configName;
    bool m_running = false;
    bool m_inCall = false;
    int m_dialogs = 0;  // of the control's dialogs running now
    bool m_numLockMode = true;
    bool m_showScrollbars = true;
    bool m_enableClipboard = true;
    struct Printed {
        bool fromHost = false;
        std::string bytes;
    };
    // The emulator's events not yet delivered.
    struct Events {
        std::string toHost;
        std::vector<Printed> printed;
        std::vector<SHORT> errors;
        int bells = 0;
        vt::BellMode bellMode = vt::BellMode::Beep;
        bool resized = false;
        // Printer bytes are deliverPrinted()'s.
        bool empty() const { return toHost.empty() && errors.empty() && bells == 0 && !resized; }
    };
    std::mutex m_eventsLock;
    Events m_events;  // guarded by m_eventsLock
    // GUI thread: printer bytes taken from the events, waiting for the host-print answer.
    std::deque<Printed> m_printing;
    std::optional<bool> m_hostPrintAnswer;  // this connection's; none until asked
    bool m_questionPosted = false;
    bool m_asking = false;
    GuiWakeup m_questionWakeup {[this] { askHostPrint(); }};
    // Last: its parser thread ends before anything its events touch goes.
    TerminalFeed m_feed;
};

// While a dialog of the control runs the event loop, host output is taken (see putWriteData).
template <class F>
auto VT220Control::inDialog(F&& run)
{
    ++m_dialogs;
    struct Done {
        int& dialogs;
        ~Done() { --dialogs; }
    } done {m_dialogs};
    return run();
}

template <class F>
HRESULT VT220Control::guarded(F&& call)
{
    if (m_inCall)
        return kCallRejected;
    com::ComPtr<VT220Control> self(this);  // the host may release us from an event handler
    m_inCall = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {m_inCall};
    call();
    deliverEvents();
    return S_OK;
}

}  // namespace tidewire::vt220
