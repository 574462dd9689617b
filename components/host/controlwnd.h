// CControlWnd: what every window that hosts an in-process control shares. It creates the control
// by class identifier through the object runtime as a child of itself, connects the control's
// events to the host's sink map, and makes dispatch calls by DISPID. CVt and CSkt add only their
// typed operations.
#pragma once

#include "components/host/eventsink.h"
#include "components/host/hostedcontrol.h"

#include "platform/com/comptr.h"
#include "platform/com/variant.h"
#include "platform/framework/wnd.h"

#include <vector>

namespace tidewire::host {

class CControlWnd : public CWnd {
public:
    ~CControlWnd() override;

    // The result of the last dispatch call or of Create.
    HRESULT lastResult() const { return m_lastResult; }
    IDispatch* dispatch() const { return m_dispatch.get(); }
    // The control's own widget (null without a control).
    QWidget* controlWidget() const;

protected:
    CControlWnd() = default;

    // Creates this window with `style`, then control `clsid` inside it with `controlStyle`. False
    // when the control is not registered or cannot be created; the HRESULT is kept.
    bool createControl(REFCLSID clsid, const char* windowName, DWORD style, DWORD controlStyle,
                       const ControlRect& rect, QWidget* parent, UINT id, const CEventSinkMap* sinks);
    void OnDestroy() override;

    // Invokes `dispid`; args in declaration order. The result is VT_EMPTY on failure.
    com::Variant invoke(DISPID dispid, WORD flags, std::vector<com::Variant> args = {});
    // The result converted to `type`; VT_EMPTY when the call or the conversion failed.
    com::Variant invokeAs(VARTYPE type, DISPID dispid, WORD flags, std::vector<com::Variant> args = {});

private:
    void release();

    com::ComPtr<IDispatch> m_dispatch;
    com::ComPtr<IHostedControl> m_hosted;
    com::ComPtr<ControlEventSink> m_sink;
    HRESULT m_lastResult = S_OK;
};

// Dispatch arguments in declaration order.
template <class... Values>
std::vector<com::Variant> arguments(Values&&... values)
{
    std::vector<com::Variant> args;
    (args.push_back(std::forward<Values>(values)), ...);
    return args;
}

}  // namespace tidewire::host
