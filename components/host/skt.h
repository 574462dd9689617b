// CSkt: the window through which the client hosts the socket control. Create makes the control
// by its class identifier through the object runtime, as a (hidden) child of this window with
// the caller's window text, style, rectangle, parent and id, and connects its events to the
// caller's sink map. Every operation is one dispatch call by DISPID; a method that cannot be
// called (no control, call refused) gives FALSE or 0, a property read 0.
#pragma once

#include "components/host/controlwnd.h"

#include <string>

namespace tidewire::host {

class CSkt : public CControlWnd {
public:
    CSkt() = default;

    // False when the control is not registered or cannot be created; the HRESULT is kept.
    bool Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                const CEventSinkMap* sinks = nullptr);

    LONG NameToAddr(const char* host);
    BOOL Connect(SHORT protocol, LONG address, LONG port);
    // Connect by name or IPv4 or IPv6 address, resolved by the control.
    BOOL ConnectHost(SHORT protocol, const char* host, LONG port);
    SHORT GetReceiveCount();
    void SetReceiveLen(SHORT length);
    // `buffer` holds a one-dimensional byte array; the control fills the start of its data.
    LONG ReceiveB(VARIANT* buffer);
    // Sends the first `count` bytes of the byte array that `buffer` holds.
    BOOL SendB(VARIANT* buffer, LONG count);
    BOOL Disconnect();
    // Why the last failed NameToAddr or Connect failed, in the system's words; empty when the
    // control does not say.
    std::string GetLastErrorText();

};

}  // namespace tidewire::host
