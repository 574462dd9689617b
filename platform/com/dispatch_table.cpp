// IDispatch from a member table: name lookup, member choice by DISPID and kind, argument checks
// and conversion, and the handler call.
#include "platform/com/dispatch_table.h"

namespace tidewire::com {
namespace {

char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool sameName(const char* tableName, const OLECHAR* name)
{
    if (!tableName || !name)
        return false;
    std::size_t i = 0;
    for (; tableName[i] && name[i]; ++i)
        if (foldAscii(static_cast<unsigned char>(tableName[i])) != foldAscii(name[i]))
            return false;
    return tableName[i] == 0 && name[i] == 0;
}

bool kindMatches(WORD memberKind, WORD flags)
{
    if (memberKind == DISPATCH_PROPERTYPUT)
        return (flags & DISPATCH_PROPERTYPUT) != 0;
    return (flags & memberKind) != 0 && !(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF));
}

bool isOmitted(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

}  // namespace

DispatchCall::~DispatchCall()
{
    for (VARIANT& v : m_args)
        VariantClear(&v);
}

DispatchTable::DispatchTable(std::initializer_list<DispatchMember> members) : m_members(members) {}

HRESULT DispatchTable::getIDsOfNames(REFIID riid, LPOLESTR* names, UINT nameCount, DISPID* dispids) const
{
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (nameCount == 0)
        return S_OK;
    if (!names || !dispids)
        return E_POINTER;
    for (UINT i = 0; i < nameCount; ++i)
        dispids[i] = DISPID_UNKNOWN;
    HRESULT result = S_OK;
    const DispatchMember* named = nullptr;
    for (const DispatchMember& m : m_members)
        if (sameName(m.name, names[0])) {
            named = &m;
            break;
        }
    if (!named)
        return DISP_E_UNKNOWNNAME;
    dispids[0] = named->dispid;
    for (UINT i = 1; i < nameCount; ++i) {
        for (const DispatchMember& m : m_members) {
            if (m.dispid != named->dispid)
                continue;
            for (std::size_t p = 0; p < m.params.size() && dispids[i] == DISPID_UNKNOWN; ++p)
                if (sameName(m.params[p].name, names[i]))
                    dispids[i] = static_cast<DISPID>(p);
        }
        if (dispids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

const DispatchMember* DispatchTable::find(DISPID dispid, WORD flags) const
{
    for (const DispatchMember& m : m_members)
        if (m.dispid == dispid && kindMatches(m.kind, flags))
            return &m;
    return nullptr;
}

HRESULT DispatchTable::convertArguments(const DispatchMember& member, DISPPARAMS& params,
                                        DispatchCall& call, UINT* argumentError) const
{
    const UINT count = params.cArgs;
    call.m_args.resize(count);
    for (VARIANT& v : call.m_args)
        VariantInit(&v);
    for (UINT i = 0; i < count; ++i) {
        const UINT position = count - 1 - i;  // rgvarg holds the last argument first
        const VARIANT& given = params.rgvarg[position];
        const VARTYPE wanted = member.params[i].type;
        HRESULT hr = S_OK;
        if (isOmitted(given))
            hr = DISP_E_PARAMNOTOPTIONAL;
        else if (wanted & VT_BYREF)
            hr = given.vt == wanted && given.byref ? VariantCopy(&call.m_args[i], &given) : DISP_E_TYPEMISMATCH;
        else if (wanted == VT_VARIANT)
            hr = VariantCopyInd(&call.m_args[i], &given);
        else
            hr = VariantChangeType(&call.m_args[i], &given, 0, wanted);
        if (FAILED(hr)) {
            if (argumentError)
                *argumentError = position;
            return hr == E_INVALIDARG || hr == DISP_E_BADVARTYPE ? DISP_E_TYPEMISMATCH : hr;
        }
    }
    return S_OK;
}

HRESULT DispatchTable::invoke(void* self, DISPID dispid, REFIID riid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, UINT* argumentError) const
{
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none {nullptr, nullptr, 0, 0};
    DISPPARAMS& given = params ? *params : none;
    if (given.cArgs > 0 && !given.rgvarg)
        return E_INVALIDARG;
    const DispatchMember* member = find(dispid, flags);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    if (member->kind == DISPATCH_PROPERTYPUT) {
        if (given.cNamedArgs > 1
            || (given.cNamedArgs == 1 && (!given.rgdispidNamedArgs || given.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
            return DISP_E_PARAMNOTFOUND;
    } else if (given.cNamedArgs > 0) {
        return DISP_E_NONAMEDARGS;
    }
    if (given.cArgs != member->params.size())
        return DISP_E_BADPARAMCOUNT;

    DispatchCall call;
    call.m_kind = member->kind;
    if (const HRESULT hr = convertArguments(*member, given, call, argumentError); FAILED(hr))
        return hr;
    Variant scratch;
    call.m_result = result ? result : &scratch;
    VariantInit(call.m_result);
    const HRESULT hr = member->handler(self, call);
    if (SUCCEEDED(hr))
        return hr;
    if (result)
        VariantClear(result);
    if (!exception)
        return hr;
    *exception = EXCEPINFO {};
    exception->scode = hr;
    return DISP_E_EXCEPTION;
}

}  // namespace tidewire::com
