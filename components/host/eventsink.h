// Event sink maps: a host binds handlers by control id and event DISPID; each hosted control
// gets a ControlEventSink (an IDispatch) that carries its events to the map with its id.
#pragma once

#include "platform/com/comptr.h"
#include "platform/com/object.h"

#include <functional>
#include <map>
#include <utility>

namespace tidewire::host {

class CEventSinkMap {
public:
    using Handler = std::function<void(DISPPARAMS& params)>;

    void add(UINT controlId, DISPID event, Handler handler);
    // A handler of one by-reference string argument (OnData): gets the text as 8-bit bytes.
    void addStringRef(UINT controlId, DISPID event, std::function<void(const std::string& text)> handler);
    // A handler of one by-reference 16-bit argument (OnError).
    void addShortRef(UINT controlId, DISPID event, std::function<void(SHORT code)> handler);
    // Runs the handler bound to the pair; false when none is bound.
    bool dispatch(UINT controlId, DISPID event, DISPPARAMS& params) const;

private:
    std::map<std::pair<UINT, DISPID>, Handler> m_handlers;
};

// The IDispatch a control fires its events into. detach() cuts it from the map when the host
// goes, so a control that still holds the sink reaches nothing.
class ControlEventSink final : public com::Object<ControlEventSink, IDispatch> {
public:
    using Module = void;  // the host's own object: no component library counts it

    static com::ComPtr<ControlEventSink> create(const CEventSinkMap* map, UINT controlId);
    void detach() { m_map = nullptr; }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    friend Object;
    ControlEventSink(const CEventSinkMap* map, UINT controlId) : m_map(map), m_controlId(controlId) {}
    ~ControlEventSink() = default;

    const CEventSinkMap* m_map;
    UINT m_controlId;
};

}  // namespace tidewire::host
