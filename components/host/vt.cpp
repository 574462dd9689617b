// CVt: creation through CoCreateInstance and the typed dispatch calls.
#include "components/host/vt.h"

#include "components/host/vtcontract.h"

#include "platform/com/bstr.h"
#include "platform/com/runtime.h"

#include <algorithm>

namespace tidewire::host {

CVt::~CVt()
{
    release();
}

bool CVt::Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                 const CEventSinkMap* sinks)
{
    if (!CWnd::Create(parent, QString::fromLatin1(windowName ? windowName : ""), id, (style & WS_VISIBLE) != 0))
        return false;
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_lastResult = CoCreateInstance(CLSID_VT220Ctrl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                    m_dispatch.putVoid());
    if (SUCCEEDED(m_lastResult))
        m_lastResult = m_dispatch.queryInterface(IID_IHostedControl, m_hosted);
    if (SUCCEEDED(m_lastResult))
        m_lastResult = m_hosted->Create(this, windowName, style | WS_VISIBLE,
                                        ControlRect {0, 0, width(), height()}, id);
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

QWidget* CVt::controlWidget() const
{
    return m_hosted ? m_hosted->Widget() : nullptr;
}

void CVt::resizeEvent(QResizeEvent* event)
{
    CWnd::resizeEvent(event);
    if (QWidget* widget = controlWidget())
        widget->setGeometry(rect());
}

void CVt::OnDestroy()
{
    release();
    CWnd::OnDestroy();
}

// Detaches the sink first, so nothing fires into a host that is going away.
void CVt::release()
{
    if (m_sink)
        m_sink->detach();
    if (m_hosted)
        m_hosted->Advise(nullptr);
    m_sink.reset();
    m_hosted.reset();
    m_dispatch.reset();
}

com::Variant CVt::invoke(DISPID dispid, WORD flags, std::vector<com::Variant> args)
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
    m_lastResult = m_dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                      flags == DISPATCH_PROPERTYPUT ? nullptr : result.out(), nullptr, nullptr);
    if (FAILED(m_lastResult))
        VariantClear(&result);
    return result;
}

BOOL CVt::boolMethod(DISPID dispid, std::vector<com::Variant> args)
{
    com::Variant result = invoke(dispid, DISPATCH_METHOD, std::move(args));
    if (FAILED(m_lastResult) || FAILED(VariantChangeType(&result, &result, 0, VT_BOOL)))
        return FALSE;
    return result.boolVal != VARIANT_FALSE ? TRUE : FALSE;
}

void CVt::putBool(DISPID dispid, bool value)
{
    std::vector<com::Variant> args;
    args.push_back(com::Variant::boolean(value));
    invoke(dispid, DISPATCH_PROPERTYPUT, std::move(args));
}

bool CVt::getBool(DISPID dispid)
{
    com::Variant result = invoke(dispid, DISPATCH_PROPERTYGET);
    return SUCCEEDED(m_lastResult) && result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE;
}

namespace {

std::vector<com::Variant> oneText(const char* text)
{
    std::vector<com::Variant> args;
    args.push_back(com::Variant::bstr(text ? text : ""));
    return args;
}

}  // namespace

void CVt::SetShowHelp(bool show) { putBool(kDispShowHelp, show); }
bool CVt::GetShowHelp() { return getBool(kDispShowHelp); }
BOOL CVt::Initialize(const char* configName) { return boolMethod(kDispInitialize, oneText(configName)); }

BOOL CVt::VtFont(SHORT font)
{
    std::vector<com::Variant> args;
    args.push_back(com::Variant::i2(font));
    return boolMethod(kDispVtFont, std::move(args));
}

void CVt::SetWriteData(const char* text) { invoke(kDispWriteData, DISPATCH_PROPERTYPUT, oneText(text)); }

std::string CVt::GetConfigurationName()
{
    com::Variant result = invoke(kDispConfigurationName, DISPATCH_PROPERTYGET);
    return SUCCEEDED(m_lastResult) && result.vt == VT_BSTR ? com::ansiFromBstr(result.bstrVal) : std::string();
}

BOOL CVt::ConfigureColor() { return boolMethod(kDispConfigureColor); }
BOOL CVt::SaveConfig(const char* configName) { return boolMethod(kDispSaveConfig, oneText(configName)); }
BOOL CVt::Destroy() { return boolMethod(kDispDestroy); }
void CVt::SetNumLockMode(bool on) { putBool(kDispNumLockMode, on); }
bool CVt::GetNumLockMode() { return getBool(kDispNumLockMode); }
void CVt::SetShowScrollbars(bool on) { putBool(kDispShowScrollbars, on); }
bool CVt::GetShowScrollbars() { return getBool(kDispShowScrollbars); }
void CVt::SetEnableClipboard(bool on) { putBool(kDispEnableClipboard, on); }
bool CVt::GetEnableClipboard() { return getBool(kDispEnableClipboard); }

}  // namespace tidewire::host
