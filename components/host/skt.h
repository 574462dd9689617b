// CSkt: the window through which the client hosts the socket control. Create makes the control
// by its class identifier through the object runtime, as a (hidden) child of this window with
// the caller's window text, style, rectangle, parent and id, and connects its events to the
// caller's sink map. Every operation is one dispatch call by DISPID; a method that cannot be
// called (no control, call refused) gives FALSE or 0, a property read 0.
#pragma once

#include "components/host/eventsink.h"
#include "components/host/hostedcontrol.h"

#include "platform/com/comptr.h"
#include "platform/com/variant.h"
#include "platform/framework/wnd.h"

#include <vector>

namespace tidewire::host {

class CSkt : public CWnd {
public:
    CSkt() = default;
    ~CSkt() override;

    // False when the control is not registered or cannot be created; the HRESULT is kept.
    bool Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                const CEventSinkMap* sinks = nullptr);

    LONG NameToAddr(const char* host);
    BOOL Connect(SHORT protocol, LONG address, LONG port);
    SHORT GetReceiveCount();
    void SetReceiveLen(SHORT length);
    // `buffer` holds a one-dimensional byte array; the control fills the start of its data.
    LONG ReceiveB(VARIANT* buffer);
    // Sends the first `count` bytes of the byte array that `buffer` holds.
    BOOL SendB(VARIANT* buffer, LONG count);
    BOOL Disconnect();

    // The result of the last dispatch call or of Create.
    HRESULT lastResult() const { return m_lastResult; }
    IDispatch* dispatch() const { return m_dispatch.get(); }

protected:
    void OnDestroy() override;

private:
    // Invokes `dispid`; args in declaration order. The result is VT_EMPTY on failure.
    com::Variant invoke(DISPID dispid, WORD flags, std::vector<com::Variant> args = {});
    // The result converted to `type`; VT_EMPTY when the call or the conversion failed.
    com::Variant invokeAs(VARTYPE type, DISPID dispid, WORD flags, std::vector<com::Variant> args = {});
    void release();

    com::ComPtr<IDispatch> m_dispatch;
    com::ComPtr<IHostedControl> m_hosted;
    com::ComPtr<ControlEventSink> m_sink;
    HRESULT m_lastResult = S_OK;
};

}  // namespace tidewire::host
