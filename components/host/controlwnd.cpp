// CControlWnd: creation through CoCreateInstance, the event sink, and dispatch calls.
#include "components/host/controlwnd.h"

#include "platform/com/runtime.h"

#include <algorithm>

namespace tidewire::host {

CControlWnd::~CControlWnd()
{
    release();
}

bool CControlWnd::createControl(REFCLSID clsid, const char* windowName, DWORD style, DWORD controlStyle,
                                const ControlRect& rect, QWidget* parent, UINT id, const CEventSinkMap* sinks)
{
    if (!CWnd::Create(parent, QString::fromLatin1(windowName ? windowName : ""), id, (style & WS_VISIBLE) != 0))
        return false;
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_lastResult = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, m_dispatch.putVoid());
    if (SUCCEEDED(m_lastResult))
        m_lastResult = m_dispatch.queryInterface(IID_IHostedControl, m_hosted);
    if (SUCCEEDED(m_lastResult))
        m_lastResult = m_hosted->Create(this, windowName, controlStyle, ControlRect {0, 0, width(), height()}, id);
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

QWidget* CControlWnd::controlWidget() const
{
    return m_hosted ? m_hosted->Widget() : nullptr;
}

void CControlWnd::OnDestroy()
{
    release();
    CWnd::OnDestroy();
}

// Detaches the sink first, so nothing fires into a host that is going away.
void CControlWnd::release()
{
    if (m_sink)
        m_sink->detach();
    if (m_hosted)
        m_hosted->Advise(nullptr);
    m_sink.reset();
    m_hosted.reset();
    m_dispatch.reset();
}

com::Variant CControlWnd::invoke(DISPID dispid, WORD flags, std::vector<com::Variant> args)
{
    com::Variant result;
    if (!m_dispatch) {
        m_lastResult = E_POINTER;
        return result;
    }
    std::reverse(args.begin(), args.end());  // dispatch arguments go last first
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS params {args.empty() ? nullptr : static_cast<VARIANT*>(&args[0]), put ? &named : nullptr,
                       static_cast<UINT>(args.size()), put ? 1u : 0u};
    com::ComPtr<IDispatch> control = m_dispatch;  // an event handler may release this window's control
    m_lastResult = control->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                   put ? nullptr : result.out(), nullptr, nullptr);
    if (FAILED(m_lastResult))
        VariantClear(&result);
    return result;
}

com::Variant CControlWnd::invokeAs(VARTYPE type, DISPID dispid, WORD flags, std::vector<com::Variant> args)
{
    com::Variant result = invoke(dispid, flags, std::move(args));
    if (FAILED(m_lastResult) || FAILED(VariantChangeType(&result, &result, 0, type)))
        VariantClear(&result);
    return result;
}

}  // namespace tidewire::host
