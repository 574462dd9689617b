// Globally unique identifiers: the 16-byte GUID, its text form "{8-4-4-4-12}" (upper-case hex),
// and the IIDs of the standard interfaces. Parsing accepts either case and nothing else.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/com/hresult.h"

#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
constexpr bool IsEqualIID(const IID& a, const IID& b) { return a == b; }
constexpr bool IsEqualCLSID(const CLSID& a, const CLSID& b) { return a == b; }

// The one rule for identifiers in headers: every GUID, IID and CLSID a header defines is
// `inline constexpr`, one object for the whole program, as the inline functions and templates
// that compare against it need. In a component library such a variable never becomes a unique
// symbol that would pin the library in the process: tidewire_com_server() builds every component,
// and each static library it links, without unique symbols and with hidden visibility.
inline constexpr GUID GUID_NULL {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr IID IID_IUnknown {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// The automation marshaller named by the Interface keys of dual interfaces.
inline constexpr CLSID CLSID_PSOAInterface {0x00020424, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

extern "C" {

// Writes the 38-character text and its NUL; returns 39, or 0 when cchMax is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int cchMax);
// "{...}" to a GUID: NOERROR, or E_INVALIDARG for any other text.
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// "{...}", or a registered ProgID: S_OK, else CO_E_CLASSSTRING.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);

}  // extern "C"

namespace tidewire::com {

// The text form as 8-bit characters, e.g. "{D52E0711-7E07-11D2-BD45-006067324544}".
std::string guidToString(const GUID& guid);
// Parses exactly "{8-4-4-4-12}" hex; nullopt for anything else.
std::optional<GUID> guidFromString(std::string_view text);

}  // namespace tidewire::com
