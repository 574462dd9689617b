// CSkt: creation through CoCreateInstance and the typed dispatch calls.
#include "components/host/skt.h"

#include "components/host/sktcontract.h"

#include "platform/com/runtime.h"

#include <algorithm>

namespace tidewire::host {

CSkt::~CSkt()
{
    release();
}

bool CSkt::Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                  const CEventSinkMap* sinks)
{
    if (!CWnd::Create(parent, QString::fromLatin1(windowName ? windowName : ""), id, (style & WS_VISIBLE) != 0))
        return false;
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_lastResult = CoCreateInstance(CLSID_SocketCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                    m_dispatch.putVoid());
    if (SUCCEEDED(m_lastResult))
        m_lastResult = m_dispatch.queryInterface(IID_IHostedControl, m_hosted);
    if (SUCCEEDED(m_lastResult))
        m_lastResult = m_hosted->Create(this, windowName, style, ControlRect {0, 0, width(), height()}, id);
    if (SUCCEEDED(m_lastResult) && sinks) {
        m_sink = ControlEventSink::create(sinks, id);
        m_lastResult = m_hosted->Advise(m_sink.get());
    }
    if (FAILED(m_lastResult)) {
        release();
        return false;
    }
    return true;
}

void CSkt::OnDestroy()
{
    release();
    CWnd::OnDestroy();
}

// Detaches the sink first, so nothing fires into a host that is going away.
void CSkt::release()
{
    if (m_sink)
        m_sink->detach();
    if (m_hosted)
        m_hosted->Advise(nullptr);
    m_sink.reset();
    m_hosted.reset();
    m_dispatch.reset();
}

com::Variant CSkt::invoke(DISPID dispid, WORD flags, std::vector<com::Variant> args)
{
    com::Variant result;
    if (!m_dispatch) {
        m_lastResult = E_POINTER;
        return result;
    }
    std::reverse(args.begin(), args.end());  // dispatch arguments go last first
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params {args.empty() ? nullptr : static_cast<VARIANT*>(&args[0]),
                       flags == DISPATCH_PROPERTYPUT ? &named : nullptr, static_cast<UINT>(args.size()),
                       flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    com::ComPtr<IDispatch> control = m_dispatch;  // an event handler may release this window's control
    m_lastResult = control->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                   flags == DISPATCH_PROPERTYPUT ? nullptr : result.out(), nullptr, nullptr);
    if (FAILED(m_lastResult))
        VariantClear(&result);
    return result;
}

com::Variant CSkt::invokeAs(VARTYPE type, DISPID dispid, WORD flags, std::vector<com::Variant> args)
{
    com::Variant result = invoke(dispid, flags, std::move(args));
    if (FAILED(m_lastResult) || FAILED(VariantChangeType(&result, &result, 0, type)))
        VariantClear(&result);
    return result;
}

namespace {

template <class... Values>
std::vector<com::Variant> arguments(Values&&... values)
{
    std::vector<com::Variant> args;
    (args.push_back(std::move(values)), ...);
    return args;
}

// A reference to the caller's variant: the control reads (and fills) the array it holds in place.
com::Variant variantReference(VARIANT* buffer)
{
    com::Variant reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = buffer;
    return reference;
}

BOOL toBool(const com::Variant& result)
{
    return result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE ? TRUE : FALSE;
}

}  // namespace

LONG CSkt::NameToAddr(const char* host)
{
    com::Variant result = invokeAs(VT_I4, kDispNameToAddr, DISPATCH_METHOD, arguments(com::Variant::bstr(host ? host : "")));
    return result.vt == VT_I4 ? result.lVal : 0;
}

BOOL CSkt::Connect(SHORT protocol, LONG address, LONG port)
{
    return toBool(invokeAs(VT_BOOL, kDispConnect, DISPATCH_METHOD,
                           arguments(com::Variant::i2(protocol), com::Variant::i4(address), com::Variant::i4(port))));
}

SHORT CSkt::GetReceiveCount()
{
    com::Variant result = invokeAs(VT_I2, kDispReceiveCount, DISPATCH_PROPERTYGET);
    return result.vt == VT_I2 ? result.iVal : 0;
}

void CSkt::SetReceiveLen(SHORT length)
{
    invoke(kDispReceiveLen, DISPATCH_PROPERTYPUT, arguments(com::Variant::i2(length)));
}

LONG CSkt::ReceiveB(VARIANT* buffer)
{
    com::Variant result = invokeAs(VT_I4, kDispReceiveB, DISPATCH_METHOD, arguments(variantReference(buffer)));
    return result.vt == VT_I4 ? result.lVal : 0;
}

BOOL CSkt::SendB(VARIANT* buffer, LONG count)
{
    return toBool(invokeAs(VT_BOOL, kDispSendB, DISPATCH_METHOD,
                           arguments(variantReference(buffer), com::Variant::i4(count))));
}

BOOL CSkt::Disconnect()
{
    return toBool(invokeAs(VT_BOOL, kDispDisconnect, DISPATCH_METHOD));
}

}  // namespace tidewire::host
