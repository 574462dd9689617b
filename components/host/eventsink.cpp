// Event sink maps and the sink object controls fire into.
#include "components/host/eventsink.h"

#include "platform/com/bstr.h"

namespace tidewire::host {

void CEventSinkMap::add(UINT controlId, DISPID event, Handler handler)
{
    m_handlers[{controlId, event}] = std::move(handler);
}

void CEventSinkMap::addStringRef(UINT controlId, DISPID event, std::function<void(const std::string&)> handler)
{
    add(controlId, event, [handler = std::move(handler)](DISPPARAMS& params) {
        if (params.cArgs != 1)
            return;
        const VARIANT& arg = params.rgvarg[0];
        if (arg.vt == (VT_BYREF | VT_BSTR) && arg.pbstrVal)
            handler(com::ansiFromBstr(*arg.pbstrVal));
        else if (arg.vt == VT_BSTR)
            handler(com::ansiFromBstr(arg.bstrVal));
    });
}

void CEventSinkMap::addShortRef(UINT controlId, DISPID event, std::function<void(SHORT)> handler)
{
    add(controlId, event, [handler = std::move(handler)](DISPPARAMS& params) {
        if (params.cArgs != 1)
            return;
        const VARIANT& arg = params.rgvarg[0];
        if (arg.vt == (VT_BYREF | VT_I2) && arg.piVal)
            handler(*arg.piVal);
        else if (arg.vt == VT_I2)
            handler(arg.iVal);
    });
}

bool CEventSinkMap::dispatch(UINT controlId, DISPID event, DISPPARAMS& params) const
{
    auto found = m_handlers.find({controlId, event});
    if (found == m_handlers.end())
        return false;
    found->second(params);
    return true;
}

com::ComPtr<ControlEventSink> ControlEventSink::create(const CEventSinkMap* map, UINT controlId)
{
    return com::ComPtr<ControlEventSink>::adopt(new ControlEventSink(map, controlId));
}

HRESULT ControlEventSink::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ControlEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT ControlEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT ControlEventSink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                 EXCEPINFO*, UINT*)
{
    if (!params)
        return E_POINTER;
    com::ComPtr<ControlEventSink> self(this);
    try {
        if (!m_map || !m_map->dispatch(m_controlId, member, *params))
            return DISP_E_MEMBERNOTFOUND;
    } catch (...) {
        return DISP_E_EXCEPTION;  // a host handler's failure must not unwind into the control
    }
    return S_OK;
}

}  // namespace tidewire::host
