// CVt: the window through which a program hosts the VT220 terminal control. Create makes the
// control by its class identifier through the object runtime, as a child of this window with
// the caller's window text, style, rectangle, parent and id, and connects its events to the
// caller's sink map. Every operation is one dispatch call by DISPID; a method that cannot be
// called (no control, call refused) gives FALSE, a property read the empty value.
#pragma once

#include "components/host/eventsink.h"
#include "components/host/hostedcontrol.h"

#include "platform/com/comptr.h"
#include "platform/com/variant.h"
#include "platform/framework/wnd.h"

#include <string>
#include <vector>

namespace tidewire::host {

class CVt : public CWnd {
public:
    CVt() = default;
    ~CVt() override;

    // False when the control is not registered or cannot be created; the HRESULT is kept.
    bool Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                const CEventSinkMap* sinks = nullptr);

    void SetShowHelp(bool show);
    bool GetShowHelp();
    BOOL Initialize(const char* configName);
    BOOL VtFont(SHORT font);
    void SetWriteData(const char* text);
    std::string GetConfigurationName();
    BOOL ConfigureColor();
    BOOL SaveConfig(const char* configName);
    BOOL Destroy();
    void SetNumLockMode(bool on);
    bool GetNumLockMode();
    void SetShowScrollbars(bool on);
    bool GetShowScrollbars();
    void SetEnableClipboard(bool on);
    bool GetEnableClipboard();

    // The result of the last dispatch call or of Create.
    HRESULT lastResult() const { return m_lastResult; }
    IDispatch* dispatch() const { return m_dispatch.get(); }
    QWidget* controlWidget() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void OnDestroy() override;

private:
    // Invokes `dispid`; args in declaration order. The result is VT_EMPTY on failure.
    com::Variant invoke(DISPID dispid, WORD flags, std::vector<com::Variant> args = {});
    BOOL boolMethod(DISPID dispid, std::vector<com::Variant> args = {});
    void putBool(DISPID dispid, bool value);
    bool getBool(DISPID dispid);
    void release();

    com::ComPtr<IDispatch> m_dispatch;
    com::ComPtr<IHostedControl> m_hosted;
    com::ComPtr<ControlEventSink> m_sink;
    HRESULT m_lastResult = S_OK;
};

}  // namespace tidewire::host
