// VARIANT lifetime and conversions. A conversion goes through one of three middle forms: a 64-bit
// integer, a double or a text; references (VT_BYREF) are read through first.
#include "platform/com/variant.h"

#include "platform/com/interfaces.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <strings.h>

namespace {

bool isInteger(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool isKnownType(VARTYPE vt)
{
    if (vt == (VT_ARRAY | VT_UI1) || vt == (VT_ARRAY | VT_I1))
        return true;
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_R4: case VT_R8: case VT_BSTR: case VT_DISPATCH:
    case VT_ERROR: case VT_BOOL: case VT_UNKNOWN:
        return true;
    default:
        return isInteger(vt);
    }
}

// The by-value VARIANT a reference points at, as a shallow view (owns nothing).
std::optional<VARIANT> readThrough(const VARIANT& v)
{
    if (!(v.vt & VT_BYREF))
        return v;
    if (!v.byref)
        return std::nullopt;
    const VARTYPE target = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
    if (target == VT_VARIANT)
        return readThrough(*v.pvarVal);
    VARIANT view;
    VariantInit(&view);
    view.vt = target;
    switch (target) {
    case VT_I1: case VT_UI1: view.bVal = *v.pbVal; break;
    case VT_I2: case VT_UI2: view.iVal = *v.piVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: view.lVal = *v.plVal; break;
    case VT_R4: view.fltVal = *static_cast<float*>(v.byref); break;
    case VT_R8: view.dblVal = *static_cast<double*>(v.byref); break;
    case VT_BOOL: view.boolVal = *v.pboolVal; break;
    case VT_BSTR: view.bstrVal = *v.pbstrVal; break;
    case VT_DISPATCH: view.pdispVal = *v.ppdispVal; break;
    case VT_UNKNOWN: view.punkVal = *v.ppunkVal; break;
    default:
        if (target == (VT_ARRAY | VT_UI1) || target == (VT_ARRAY | VT_I1)) {
            view.parray = *v.pparray;
            break;
        }
        return std::nullopt;
    }
    return view;
}

LONGLONG integerOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: case VT_INT: return v.lVal;
    case VT_UI4: case VT_UINT: return v.ulVal;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    default: return 0;
    }
}

// Decimal text with optional sign and surrounding blanks, as integer or double.
HRESULT numberFromText(BSTR text, double& number)
{
    std::string s = tidewire::com::ansiFromBstr(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    number = std::strtod(begin, &end);
    if (end == begin)
        return DISP_E_TYPEMISMATCH;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || static_cast<std::size_t>(end - begin) != s.size())
        return DISP_E_TYPEMISMATCH;
    return errno == ERANGE ? DISP_E_OVERFLOW : S_OK;
}

// The source as a double (integers and booleans exactly).
HRESULT numberOf(const VARIANT& v, double& number)
{
    if (v.vt == VT_EMPTY) {
        number = 0;
        return S_OK;
    }
    if (isInteger(v.vt) || v.vt == VT_BOOL) {
        number = static_cast<double>(integerOf(v));
        return S_OK;
    }
    if (v.vt == VT_R4 || v.vt == VT_R8) {
        number = v.vt == VT_R4 ? v.fltVal : v.dblVal;
        return S_OK;
    }
    if (v.vt == VT_BSTR) {
        if (!strcasecmp(tidewire::com::ansiFromBstr(v.bstrVal).c_str(), "True")) {
            number = -1;
            return S_OK;
        }
        if (!strcasecmp(tidewire::com::ansiFromBstr(v.bstrVal).c_str(), "False")) {
            number = 0;
            return S_OK;
        }
        return numberFromText(v.bstrVal, number);
    }
    return DISP_E_TYPEMISMATCH;
}

HRESULT toInteger(const VARIANT& source, VARTYPE vt, VARIANT& out)
{
    double number = 0;
    if (const HRESULT hr = numberOf(source, number); FAILED(hr))
        return hr;
    const double rounded = std::nearbyint(number);  // round half to even, as automation does
    LONGLONG low = 0, high = 0;
    switch (vt) {
    case VT_I1: low = -128; high = 127; break;
    case VT_UI1: low = 0; high = 255; break;
    case VT_I2: low = -32768; high = 32767; break;
    case VT_UI2: low = 0; high = 65535; break;
    case VT_I4: case VT_INT: case VT_ERROR: low = INT32_MIN; high = INT32_MAX; break;
    default: low = 0; high = UINT32_MAX; break;
    }
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high)))
        return DISP_E_OVERFLOW;
    const auto value = static_cast<LONGLONG>(rounded);
    out.vt = vt;
    switch (vt) {
    case VT_I1: out.cVal = static_cast<CHAR>(value); break;
    case VT_UI1: out.bVal = static_cast<BYTE>(value); break;
    case VT_I2: out.iVal = static_cast<SHORT>(value); break;
    case VT_UI2: out.uiVal = static_cast<USHORT>(value); break;
    case VT_I4: case VT_INT: case VT_ERROR: out.lVal = static_cast<LONG>(value); break;
    default: out.ulVal = static_cast<ULONG>(value); break;
    }
    return S_OK;
}

HRESULT toText(const VARIANT& source, USHORT flags, VARIANT& out)
{
    std::string text;
    char buffer[64];
    if (source.vt == VT_EMPTY) {
        text = "";
    } else if (source.vt == VT_BOOL) {
        if (flags & VARIANT_ALPHABOOL)
            text = source.boolVal ? "True" : "False";
        else
            text = source.boolVal ? "-1" : "0";
    } else if (isInteger(source.vt)) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(integerOf(source)));
        text = buffer;
    } else if (source.vt == VT_R4 || source.vt == VT_R8) {
        std::snprintf(buffer, sizeof buffer, "%.15G", source.vt == VT_R4 ? source.fltVal : source.dblVal);
        text = buffer;
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    out.vt = VT_BSTR;
    out.bstrVal = tidewire::com::bstrFromAnsi(text);
    return out.bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT toInterface(const VARIANT& source, VARTYPE vt, VARIANT& out)
{
    if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    if (!source.punkVal) {
        out.vt = vt;
        out.punkVal = nullptr;
        return S_OK;
    }
    void* object = nullptr;
    if (FAILED(source.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object)))
        return DISP_E_TYPEMISMATCH;
    out.vt = vt;
    out.punkVal = static_cast<IUnknown*>(object);
    return S_OK;
}

// The conversion into a fresh `out` (VT_EMPTY on entry); source is by value.
HRESULT convert(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT& out)
{
    if (source.vt == vt || vt == VT_EMPTY)
        return vt == VT_EMPTY ? S_OK : VariantCopy(&out, &source);
    if (source.vt == VT_NULL || vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    if (source.vt == VT_ERROR && vt != VT_I4)
        return DISP_E_TYPEMISMATCH;
    if (isInteger(vt) || vt == VT_ERROR)
        return toInteger(source, vt, out);
    double number = 0;
    switch (vt) {
    case VT_BOOL:
        if (const HRESULT hr = numberOf(source, number); FAILED(hr))
            return hr;
        out.vt = VT_BOOL;
        out.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_R4: case VT_R8:
        if (const HRESULT hr = numberOf(source, number); FAILED(hr))
            return hr;
        out.vt = vt;
        if (vt == VT_R4)
            out.fltVal = static_cast<float>(number);
        else
            out.dblVal = number;
        return S_OK;
    case VT_BSTR:
        return toText(source, flags, out);
    case VT_UNKNOWN: case VT_DISPATCH:
        return toInterface(source, vt, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

extern "C" void VariantInit(VARIANT* v)
{
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->brecord = {nullptr, nullptr};
}

extern "C" HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_INVALIDARG;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (const HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

extern "C" HRESULT VariantCopy(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    if (!(source->vt & VT_BYREF) && !isKnownType(source->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            if (const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray); FAILED(hr))
                return hr;
        } else if (source->vt == VT_BSTR && source->bstrVal) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

extern "C" HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    const std::optional<VARIANT> view = readThrough(*source);
    if (!view)
        return E_INVALIDARG;
    VARIANT copy;
    VariantInit(&copy);
    if (const HRESULT hr = VariantCopy(&copy, &*view); FAILED(hr))
        return hr;
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

extern "C" HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (!isKnownType(vt) || (vt & VT_BYREF))
        return DISP_E_BADVARTYPE;
    const std::optional<VARIANT> view = readThrough(*source);
    if (!view)
        return DISP_E_BADVARTYPE;
    VARIANT converted;
    VariantInit(&converted);
    if (const HRESULT hr = convert(*view, flags, vt, converted); FAILED(hr))
        return hr;
    VariantClear(dest);
    *dest = converted;
    return S_OK;
}

namespace tidewire::com {

Variant Variant::i4(LONG value)
{
    Variant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

Variant Variant::i2(SHORT value)
{
    Variant v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

Variant Variant::boolean(bool value)
{
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::bstr(std::string_view ansi)
{
    return adoptBstr(bstrFromAnsi(ansi));
}

Variant Variant::adoptBstr(BSTR text)
{
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

}  // namespace tidewire::com
