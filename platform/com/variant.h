// VARIANT: the tagged value of automation calls, with the conversions the programs' dispatch
// calls need among VT_EMPTY, VT_NULL, VT_I1/UI1, VT_I2, VT_I4, VT_UI2/UI4, VT_INT/UINT, VT_BOOL,
// VT_BSTR, VT_ERROR, VT_DISPATCH, VT_UNKNOWN, VT_ARRAY|VT_UI1 and VT_BYREF references to them.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/safearray.h"

struct IUnknown;
struct IDispatch;

using VARIANT_BOOL = std::int16_t;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        CHAR cVal;
        SHORT iVal;
        USHORT uiVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        CHAR* pcVal;
        SHORT* piVal;
        USHORT* puiVal;
        LONG* plVal;
        ULONG* pulVal;
        INT* pintVal;
        UINT* puintVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecord;
    };
};
using VARIANTARG = VARIANT;

#define V_VT(v) ((v)->vt)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_UI1(v) ((v)->bVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_ERROR(v) ((v)->scode)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)
#define V_BYREF(v) ((v)->byref)
#define V_I4REF(v) ((v)->plVal)
#define V_BSTRREF(v) ((v)->pbstrVal)
#define V_VARIANTREF(v) ((v)->pvarVal)

// Flags of VariantChangeType.
#define VARIANT_NOVALUEPROP 0x1
#define VARIANT_ALPHABOOL 0x2  // VT_BOOL <-> "True"/"False" instead of "-1"/"0"

extern "C" {

void VariantInit(VARIANT* v);
// Frees what v owns (BSTR, array, interface reference), then makes it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// A deep copy: a new BSTR, a new array, an added reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// A copy with VT_BYREF resolved to the value referred to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);
// Converts to vt; dest may be source. DISP_E_TYPEMISMATCH when no conversion exists,
// DISP_E_OVERFLOW when the number does not fit, DISP_E_BADVARTYPE for unknown types.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt);

}  // extern "C"

namespace tidewire::com {

// Owns one VARIANT and clears it.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    ~Variant() { VariantClear(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = other;
            VariantInit(&other);
        }
        return *this;
    }

    static Variant i4(LONG value);
    static Variant i2(SHORT value);
    static Variant boolean(bool value);
    static Variant bstr(std::string_view ansi);  // copies the text
    static Variant adoptBstr(BSTR text);          // takes ownership
    // Frees the held value and hands out the VARIANT for an [out] place.
    VARIANT* out() { VariantClear(this); return this; }
};

}  // namespace tidewire::com
