// The socket control's operations, its dispatch table and its events.
#include "components/socket/socketcontrol.h"

#include "platform/com/bstr.h"
#include "platform/net/resolver.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

namespace tidewire::socketctrl {

namespace {

SocketControl& control(void* self) { return *static_cast<SocketControl*>(self); }

std::chrono::milliseconds sendTimeoutFromEnvironment()
{
    const char* text = std::getenv(kSendTimeoutVariable);
    if (!text || !*text)
        return kDefaultSendTimeout;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return *end == 0 && ms > 0 ? std::chrono::milliseconds(ms) : kDefaultSendTimeout;
}

// While a call waits, the program's windows keep painting and its timers run; its input and
// socket notifications wait for the call to end, so nothing re-enters the call.
void keepPainting()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

struct ByteArea {
    BYTE* data;
    ULONG size;
};

// The data area of the one-dimensional byte array that `value` holds (through references).
std::optional<ByteArea> byteArea(const VARIANT& value)
{
    const VARIANT* v = &value;
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    SAFEARRAY* array = nullptr;
    const VARTYPE type = v->vt & ~VT_BYREF;
    if (type != (VT_ARRAY | VT_UI1) && type != (VT_ARRAY | VT_I1))
        return std::nullopt;
    array = (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
    if (!array || array->cDims != 1 || array->cbElements != 1)
        return std::nullopt;
    const ULONG size = array->rgsabound[0].cElements;
    if (size > 0 && !array->pvData)
        return std::nullopt;
    return ByteArea {static_cast<BYTE*>(array->pvData), size};
}

template <class Result>
HRESULT setResult(com::DispatchCall& call, Result value)
{
    VARIANT& result = call.result();
    if constexpr (std::is_same_v<Result, bool>) {
        result.vt = VT_BOOL;
        result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<Result, SHORT>) {
        result.vt = VT_I2;
        result.iVal = value;
    } else {
        result.vt = VT_I4;
        result.lVal = value;
    }
    return S_OK;
}

}  // namespace

SocketControl::SocketControl()
    : m_connection({[this] { received(); }, [this] { peerClosed(); }}, keepPainting),
      m_sendTimeout(sendTimeoutFromEnvironment())
{
}

SocketControl::~SocketControl()
{
    m_sink.reset();  // the connection closes with the object; nothing is reported
    delete m_widget.data();
}

HRESULT SocketControl::Create(QWidget* parent, const char* windowText, DWORD style, const ControlRect& rect,
                              UINT childId)
{
    if (m_widget)
        return E_UNEXPECTED;
    m_widget = new QWidget(parent);
    m_widget->setWindowTitle(QString::fromLatin1(windowText ? windowText : ""));
    m_widget->setObjectName(QStringLiteral("control%1").arg(childId));
    m_widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_widget->setVisible((style & WS_VISIBLE) != 0);
    return S_OK;
}

HRESULT SocketControl::Advise(IDispatch* sink)
{
    m_sink = com::ComPtr<IDispatch>(sink);
    return S_OK;
}

QWidget* SocketControl::Widget() { return m_widget.data(); }

LONG SocketControl::nameToAddr(const std::string& host)
{
    m_resolveErrorText.clear();
    if (host.empty()) {
        m_resolveErrorText = "no name given";
        return 0;
    }
    in_addr address {};
    if (net::resolveIPv4(host.c_str(), address, &m_resolveErrorText) != 0)
        return 0;
    return static_cast<LONG>(ntohl(address.s_addr));
}

bool SocketControl::connect(SHORT protocol, LONG address, LONG port)
{
    const net::SocketAddress remote = net::SocketAddress::ipv4(static_cast<std::uint32_t>(address), 0);
    return connectTo(protocol, address != 0 ? &remote : nullptr, port, m_resolveErrorText);
}

bool SocketControl::connectHost(SHORT protocol, const std::string& host, LONG port)
{
    std::string reason = host.empty() ? "no name given" : "";
    net::SocketAddress remote;
    const bool resolved = !host.empty() && net::resolveAddress(host.c_str(), remote, &reason) == 0;
    return connectTo(protocol, resolved ? &remote : nullptr, port, reason);
}

bool SocketControl::connectTo(SHORT protocol, const net::SocketAddress* address, LONG port,
                              const std::string& unresolvedReason)
{
    com::ComPtr<SocketControl> self(this);  // a handler of our events may release us
    if (m_connection.connected())
        return true;
    SHORT failure = 0;
    m_lastErrorText.clear();
    if (protocol != kSocketProtocolTcp)
        failure = kSktErrProtocolForAction;
    else if (!address) {
        failure = kSktErrNoRemoteAddress;
        m_lastErrorText = unresolvedReason;
    }
    else if (port < 1 || port > 0xFFFF)
        failure = kSktErrNoRemotePort;
    else {
        net::SocketAddress remote = *address;
        remote.setPort(static_cast<std::uint16_t>(port));
        switch (m_connection.connect(remote, kConnectTimeout)) {
        case ConnectFailure::None: break;
        case ConnectFailure::NoSocket: failure = kSktErrNoSocket; break;
        case ConnectFailure::Bind: failure = kSktErrBind; break;
        case ConnectFailure::Setup: failure = kSktErrSetup; break;
        case ConnectFailure::Connect: failure = kSktErrConnect; break;
        }
        if (failure != 0)
            m_lastErrorText = std::strerror(m_connection.connectError());
    }
    if (failure != 0) {
        fireError(failure);
        return false;
    }
    m_closeOwed = true;
    fire(kSktEventOnConnect, nullptr);
    return true;
}

SHORT SocketControl::receiveCount()
{
    if (!m_connection.connected()) {
        fireError(kSktErrCountNotConnected);
        return 0;
    }
    const long waiting = m_connection.waiting();
    return static_cast<SHORT>(std::clamp<long>(waiting, 0, kMaxReceiveCount));
}

LONG SocketControl::receive(BYTE* data, ULONG size)
{
    if (!m_connection.connected()) {
        fireError(kSktErrReceiveNotConnected);
        return 0;
    }
    return m_connection.receive(data, std::min<long>(std::max<SHORT>(receiveLen, 0), static_cast<long>(size)));
}

bool SocketControl::send(const BYTE* data, LONG count)
{
    com::ComPtr<SocketControl> self(this);
    if (!m_connection.connected()) {
        fireError(kSktErrSendNotConnected);
        return false;
    }
    if (!m_connection.send(data, count, m_sendTimeout)) {
        fireError(kSktErrSend);
        return false;
    }
    return true;
}

bool SocketControl::disconnect()
{
    com::ComPtr<SocketControl> self(this);
    if (m_connection.connected()) {
        m_connection.close();
        fireClose();
    }
    return true;
}

void SocketControl::received()
{
    com::ComPtr<SocketControl> self(this);
    fire(kSktEventOnReceive, nullptr);
}

void SocketControl::peerClosed()
{
    com::ComPtr<SocketControl> self(this);
    fireClose();
}

void SocketControl::fireClose()
{
    if (!std::exchange(m_closeOwed, false))
        return;
    fire(kSktEventOnClose, nullptr);
}

void SocketControl::fireError(SHORT code)
{
    VARIANT argument {};
    argument.vt = VT_BYREF | VT_I2;
    argument.piVal = &code;
    fire(kSktEventOnError, &argument);
}

void SocketControl::fire(DISPID event, VARIANT* argument)
{
    com::ComPtr<IDispatch> sink = m_sink;
    if (!sink)
        return;
    DISPPARAMS params {argument, nullptr, argument ? 1u : 0u, 0};
    sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

const com::DispatchTable& SocketControl::dispatchTable()
{
    using com::DispatchCall;
    static const com::DispatchTable table {
        {"NameToAddr", kDispNameToAddr, DISPATCH_METHOD, VT_I4, {{"host", VT_BSTR}},
         [](void* self, DispatchCall& call) {
             return setResult(call, control(self).nameToAddr(com::ansiTextFromBstr(call.bstrArg(0))));
         }},
        {"Connect", kDispConnect, DISPATCH_METHOD, VT_BOOL,
         {{"protocol", VT_I2}, {"address", VT_I4}, {"port", VT_I4}},
         [](void* self, DispatchCall& call) {
             return setResult(call, control(self).connect(call.i2Arg(0), call.i4Arg(1), call.i4Arg(2)));
         }},
        {"ConnectHost", kDispConnectHost, DISPATCH_METHOD, VT_BOOL,
         {{"protocol", VT_I2}, {"host", VT_BSTR}, {"port", VT_I4}},
         [](void* self, DispatchCall& call) {
             return setResult(call, control(self).connectHost(call.i2Arg(0), com::ansiTextFromBstr(call.bstrArg(1)),
                                                              call.i4Arg(2)));
         }},
        {"ReceiveCount", kDispReceiveCount, DISPATCH_PROPERTYGET, VT_I2, {},
         [](void* self, DispatchCall& call) { return setResult(call, control(self).receiveCount()); }},
        {"ReceiveLen", kDispReceiveLen, DISPATCH_PROPERTYGET, VT_I2, {},
         [](void* self, DispatchCall& call) { return setResult(call, control(self).receiveLen); }},
        {"ReceiveLen", kDispReceiveLen, DISPATCH_PROPERTYPUT, VT_EMPTY, {{"value", VT_I2}},
         [](void* self, DispatchCall& call) {
             control(self).receiveLen = call.i2Arg(0);
             return S_OK;
         }},
        // The caller's variant comes by reference, so the bytes land in the array it holds.
        {"ReceiveB", kDispReceiveB, DISPATCH_METHOD, VT_I4, {{"buffer", VT_BYREF | VT_VARIANT}},
         [](void* self, DispatchCall& call) {
             const std::optional<ByteArea> area = byteArea(call.arg(0));
             if (!area)
                 return DISP_E_TYPEMISMATCH;
             return setResult(call, control(self).receive(area->data, area->size));
         }},
        {"SendB", kDispSendB, DISPATCH_METHOD, VT_BOOL, {{"buffer", VT_VARIANT}, {"count", VT_I4}},
         [](void* self, DispatchCall& call) {
             const std::optional<ByteArea> area = byteArea(call.arg(0));
             if (!area)
                 return DISP_E_TYPEMISMATCH;
             const LONG count = call.i4Arg(1);
             if (count < 0 || static_cast<ULONG>(count) > area->size)
                 return E_INVALIDARG;
             return setResult(call, control(self).send(area->data, count));
         }},
        {"Disconnect", kDispDisconnect, DISPATCH_METHOD, VT_BOOL, {},
         [](void* self, DispatchCall& call) { return setResult(call, control(self).disconnect()); }},
        {"LastErrorText", kDispLastErrorText, DISPATCH_PROPERTYGET, VT_BSTR, {},
         [](void* self, DispatchCall& call) {
             call.result().vt = VT_BSTR;
             call.result().bstrVal = com::bstrFromAnsi(control(self).lastErrorText());
             return call.result().bstrVal ? S_OK : E_OUTOFMEMORY;
         }},
    };
    return table;
}

}  // namespace tidewire::socketctrl
