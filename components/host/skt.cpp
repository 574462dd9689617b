// CSkt: creation through CoCreateInstance and the typed dispatch calls.
#include "components/host/skt.h"

#include "components/host/sktcontract.h"


namespace tidewire::host {

bool CSkt::Create(const char* windowName, DWORD style, const ControlRect& rect, QWidget* parent, UINT id,
                  const CEventSinkMap* sinks)
{
    return createControl(CLSID_SocketCtrl, windowName, style, style, rect, parent, id, sinks);
}

namespace {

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

BOOL CSkt::ConnectHost(SHORT protocol, const char* host, LONG port)
{
    return toBool(invokeAs(VT_BOOL, kDispConnectHost, DISPATCH_METHOD,
                           arguments(com::Variant::i2(protocol), com::Variant::bstr(host ? host : ""),
                                     com::Variant::i4(port))));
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

std::string CSkt::GetLastErrorText()
{
    com::Variant result = invoke(kDispLastErrorText, DISPATCH_PROPERTYGET);
    return SUCCEEDED(lastResult()) && result.vt == VT_BSTR ? com::ansiFromBstr(result.bstrVal) : std::string();
}

}  // namespace tidewire::host
