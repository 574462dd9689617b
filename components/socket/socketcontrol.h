// The socket control: one component object serving the control's dispatch interface (operations
// and properties by DISPID) and IHostedControl (its hidden window and its event sink), over one
// TCP client connection. Events go to the sink on the GUI thread: OnConnect and the OnError of a
// failed call from inside that call, OnReceive and the peer's OnClose from the event loop.
#pragma once

#include "components/host/hostedcontrol.h"
#include "components/host/sktcontract.h"
#include "components/socket/connection.h"
#include "components/socket/servermodule.h"

#include "platform/com/classfactory.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch_table.h"

#include <QPointer>
#include <chrono>

class QWidget;

namespace tidewire::socketctrl {

using namespace tidewire::host;  // the contract's DISPIDs and codes

// How long SendB waits without progress before it gives up (the control's SendTimeout).
inline constexpr std::chrono::milliseconds kDefaultSendTimeout {20000};
// Test seam: a positive number of milliseconds in this variable replaces the send time-out.
inline constexpr const char* kSendTimeoutVariable = "TIDEWIRE_TEST_SEND_TIMEOUT_MS";
// How long Connect waits for the peer.
inline constexpr std::chrono::milliseconds kConnectTimeout {20000};
// ReceiveCount is a signed 16-bit count: more waiting bytes are reported as this many.
inline constexpr SHORT kMaxReceiveCount = 32767;

class SocketControl final : public com::Object<SocketControl, com::DispatchFromTable<DSocket, SocketControl>, IHostedControl> {
public:
    using Module = com::LibraryCounts;

    SocketControl();

    // IHostedControl
    HRESULT Create(QWidget* parent, const char* windowText, DWORD style, const ControlRect& rect,
                   UINT childId) override;
    HRESULT Advise(IDispatch* sink) override;
    QWidget* Widget() override;

    static const com::DispatchTable& dispatchTable();

    // The operations behind the table. Byte areas are the data of one-dimensional byte arrays.
    LONG nameToAddr(const std::string& host);
    bool connect(SHORT protocol, LONG address, LONG port);
    // Connect to a host given by name or IPv4 or IPv6 address, resolved here.
    bool connectHost(SHORT protocol, const std::string& host, LONG port);
    SHORT receiveCount();
    SHORT receiveLen = kMaxReceiveCount;
    LONG receive(BYTE* data, ULONG size);
    bool send(const BYTE* data, LONG count);
    bool disconnect();
    const std::string& lastErrorText() const { return m_lastErrorText; }

private:
    friend Object;
    ~SocketControl();

    // Both connects: `address` null when the host was not resolved (`unresolvedReason` says why).
    bool connectTo(SHORT protocol, const net::SocketAddress* address, LONG port, const std::string& unresolvedReason);
    void received();
    void peerClosed();
    void fireClose();
    void fireError(SHORT code);
    void fire(DISPID event, VARIANT* argument);

    SktConnection m_connection;
    QPointer<QWidget> m_widget;
    com::ComPtr<IDispatch> m_sink;
    std::chrono::milliseconds m_sendTimeout = kDefaultSendTimeout;
    bool m_closeOwed = false;  // OnClose not yet fired for the current connection
    std::string m_resolveErrorText;  // why the last NameToAddr gave 0; Connect(0) reports it
    std::string m_lastErrorText;
};

}  // namespace tidewire::socketctrl
