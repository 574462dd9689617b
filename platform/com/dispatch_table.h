// IDispatch served from a table compiled into a component: names (matched without regard to
// case), DISPIDs, and for each member its kind (method, property get, property put), parameter
// types and result type. Invoke converts the caller's arguments to the declared types, calls the
// member's handler and converts nothing back: [out] parameters (VT_BYREF types) must come as
// references of exactly that type and the handler writes through them.
//
// A property with both accessors is two members with one name and one DISPID: one with
// DISPATCH_PROPERTYGET (result = the property's type) and one with DISPATCH_PROPERTYPUT (one
// parameter: the new value). A handler that fails makes Invoke return DISP_E_EXCEPTION with the
// code in EXCEPINFO::scode when the caller gave an EXCEPINFO, else the handler's result.
#pragma once

#include "platform/com/interfaces.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tidewire::com {

struct DispatchParam {
    const char* name;  // for GetIDsOfNames' parameter names
    VARTYPE type;      // VT_BSTR, VT_I4, ..., VT_VARIANT (any value), VT_BYREF|VT_I4 ([out]) ...
};

// What a handler sees: the arguments in declaration order, each holding its declared type (a
// VT_VARIANT parameter holds the caller's value, references resolved), and the result place,
// already VT_EMPTY. The call owns copies of by-value arguments; the handler need not free them.
class DispatchCall {
public:
    DispatchCall() = default;
    ~DispatchCall();
    DispatchCall(const DispatchCall&) = delete;
    DispatchCall& operator=(const DispatchCall&) = delete;

    VARIANT& arg(unsigned index) { return m_args[index]; }
    unsigned argCount() const { return static_cast<unsigned>(m_args.size()); }
    BSTR bstrArg(unsigned index) { return m_args[index].bstrVal; }
    LONG i4Arg(unsigned index) { return m_args[index].lVal; }
    SHORT i2Arg(unsigned index) { return m_args[index].iVal; }
    bool boolArg(unsigned index) { return m_args[index].boolVal != VARIANT_FALSE; }
    LONG* i4Out(unsigned index) { return m_args[index].plVal; }
    SHORT* i2Out(unsigned index) { return m_args[index].piVal; }
    BSTR* bstrOut(unsigned index) { return m_args[index].pbstrVal; }
    VARIANT_BOOL* boolOut(unsigned index) { return m_args[index].pboolVal; }
    VARIANT* variantOut(unsigned index) { return m_args[index].pvarVal; }
    // The place for the member's result; fill it with the member's result type.
    VARIANT& result() { return *m_result; }
    WORD kind() const { return m_kind; }

private:
    friend class DispatchTable;
    std::vector<VARIANT> m_args;
    VARIANT* m_result = nullptr;
    WORD m_kind = 0;
};

// self is the object Invoke was called on, as the component passed it to DispatchTable::invoke.
using DispatchHandler = HRESULT (*)(void* self, DispatchCall& call);

struct DispatchMember {
    const char* name;
    DISPID dispid;
    WORD kind;           // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    VARTYPE resultType;  // VT_EMPTY when the member gives no value
    std::vector<DispatchParam> params;
    DispatchHandler handler;
};

class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember> members);

    // names[0] is a member, names[1..] its parameters. Unknown names get DISPID_UNKNOWN and the
    // call DISP_E_UNKNOWNNAME. riid must be IID_NULL (else DISP_E_UNKNOWNINTERFACE).
    HRESULT getIDsOfNames(REFIID riid, LPOLESTR* names, UINT nameCount, DISPID* dispids) const;

    // The work of IDispatch::Invoke. DISP_E_MEMBERNOTFOUND for an unknown DISPID or kind,
    // DISP_E_BADPARAMCOUNT, DISP_E_NONAMEDARGS (named arguments other than a property put's),
    // DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW with *argumentError = the argument's index in
    // rgvarg, DISP_E_PARAMNOTOPTIONAL for a missing argument (VT_ERROR DISP_E_PARAMNOTFOUND).
    HRESULT invoke(void* self, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) const;

    const DispatchMember* find(DISPID dispid, WORD flags) const;

private:
    HRESULT convertArguments(const DispatchMember& member, DISPPARAMS& params, DispatchCall& call,
                             UINT* argumentError) const;
    std::vector<DispatchMember> m_members;
};

// Implements the four IDispatch slots of Interface (a dual interface, or IDispatch itself) from
// Derived::dispatchTable(), a static function returning a const DispatchTable&. Handlers get the
// Derived object as self.
template <class Interface, class Derived>
class DispatchFromTable : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT nameCount, LCID,
                          DISPID* dispids) override
    {
        return Derived::dispatchTable().getIDsOfNames(riid, names, nameCount, dispids);
    }
    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override
    {
        return Derived::dispatchTable().invoke(static_cast<Derived*>(this), member, riid, flags,
                                               params, result, exception, argumentError);
    }

protected:
    ~DispatchFromTable() = default;
};

}  // namespace tidewire::com
