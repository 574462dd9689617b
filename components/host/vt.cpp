// CVt: creation through CoCreateInstance and the typed dispatch calls.
#include "components/host/vt.h"

#include "components/host/vtcontract.h"

#include "platform/com/bstr.h"

namespace tidewire::host {

bool CVt::Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                 const CEventSinkMap* sinks)
{
    return createControl(CLSID_VT220Ctrl, windowName, style, style | WS_VISIBLE, rect, parent, id, sinks);
}

void CVt::resizeEvent(QResizeEvent* event)
{
    CWnd::resizeEvent(event);
    if (QWidget* widget = controlWidget())
        widget->setGeometry(rect());
}

BOOL CVt::boolMethod(DISPID dispid, std::vector<com::Variant> args)
{
    com::Variant result = invokeAs(VT_BOOL, dispid, DISPATCH_METHOD, std::move(args));
    return result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE ? TRUE : FALSE;
}

void CVt::putBool(DISPID dispid, bool value)
{
    invoke(dispid, DISPATCH_PROPERTYPUT, arguments(com::Variant::boolean(value)));
}

bool CVt::getBool(DISPID dispid)
{
    com::Variant result = invoke(dispid, DISPATCH_PROPERTYGET);
    return SUCCEEDED(lastResult()) && result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE;
}

namespace {

std::vector<com::Variant> oneText(const char* text)
{
    return arguments(com::Variant::bstr(text ? text : ""));
}

}  // namespace

void CVt::SetShowHelp(bool show) { putBool(kDispShowHelp, show); }
bool CVt::GetShowHelp() { return getBool(kDispShowHelp); }
BOOL CVt::Initialize(const char* configName) { return boolMethod(kDispInitialize, oneText(configName)); }

BOOL CVt::VtFont(SHORT font)
{
    return boolMethod(kDispVtFont, arguments(com::Variant::i2(font)));
}

void CVt::SetWriteData(const char* text) { invoke(kDispWriteData, DISPATCH_PROPERTYPUT, oneText(text)); }

std::string CVt::GetConfigurationName()
{
    com::Variant result = invoke(kDispConfigurationName, DISPATCH_PROPERTYGET);
    return SUCCEEDED(lastResult()) && result.vt == VT_BSTR ? com::ansiFromBstr(result.bstrVal) : std::string();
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
void CVt::SetUtf8(bool on) { putBool(kDispUtf8, on); }
bool CVt::GetUtf8() { return getBool(kDispUtf8); }

std::string CVt::ScreenSnapshot(LONG historyLines)
{
    com::Variant result = invoke(kDispScreenSnapshot, DISPATCH_METHOD, arguments(com::Variant::i4(historyLines)));
    return SUCCEEDED(lastResult()) && result.vt == VT_BSTR ? com::ansiFromBstr(result.bstrVal) : std::string();
}

std::string CVt::KeyBytes(LONG key, LONG modifiers, const std::u16string& text, bool autoRepeat)
{
    BSTR typed = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    com::Variant result = invoke(kDispKeyBytes, DISPATCH_METHOD,
                                 arguments(com::Variant::i4(key), com::Variant::i4(modifiers),
                                           com::Variant::adoptBstr(typed), com::Variant::boolean(autoRepeat)));
    return SUCCEEDED(lastResult()) && result.vt == VT_BSTR ? com::ansiFromBstr(result.bstrVal) : std::string();
}

std::string CVt::ScreenCells()
{
    com::Variant result = invoke(kDispScreenCells, DISPATCH_METHOD);
    return SUCCEEDED(lastResult()) && result.vt == VT_BSTR ? com::ansiFromBstr(result.bstrVal) : std::string();
}

std::optional<QString> CVt::ScreenText(bool history)
{
    com::Variant result = invoke(kDispScreenText, DISPATCH_METHOD, arguments(com::Variant::boolean(history)));
    if (FAILED(lastResult()) || result.vt != VT_BSTR)
        return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(result.bstrVal), SysStringLen(result.bstrVal));
}

}  // namespace tidewire::host
