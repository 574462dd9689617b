// GUID text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", written upper-case, read in any case.
#include "platform/com/guid.h"

#include "platform/com/bstr.h"
#include "platform/com/runtime.h"

#include <cstdio>

namespace tidewire::com {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on any non-digit.
bool readHex(std::string_view text, std::size_t pos, int digits, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hexDigit(text[pos + static_cast<std::size_t>(i)]);
        if (d < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

}  // namespace

std::string guidToString(const GUID& g)
{
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::optional<GUID> guidFromString(std::string_view text)
{
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-'
        || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    GUID g {};
    std::uint32_t v = 0;
    if (!readHex(text, 1, 8, v))
        return std::nullopt;
    g.Data1 = v;
    if (!readHex(text, 10, 4, v))
        return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!readHex(text, 15, 4, v))
        return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    static constexpr std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, v))
            return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

}  // namespace tidewire::com

using tidewire::com::ansiFromWide;

namespace {

std::u16string_view wideView(LPCOLESTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

extern "C" int StringFromGUID2(REFGUID guid, LPOLESTR text, int cchMax)
{
    const std::string s = tidewire::com::guidToString(guid);
    if (!text || cchMax < static_cast<int>(s.size()) + 1)
        return 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        text[i] = static_cast<OLECHAR>(s[i]);
    text[s.size()] = 0;
    return static_cast<int>(s.size()) + 1;
}

extern "C" HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid)
        return E_INVALIDARG;
    const auto g = tidewire::com::guidFromString(ansiFromWide(wideView(text)));
    if (!g)
        return E_INVALIDARG;
    *iid = *g;
    return NOERROR;
}

extern "C" HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    const std::u16string_view wide = wideView(text);
    if (const auto g = tidewire::com::guidFromString(ansiFromWide(wide))) {
        *clsid = *g;
        return NOERROR;
    }
    if (!wide.empty() && wide[0] != u'{' && SUCCEEDED(CLSIDFromProgID(text, clsid)))
        return NOERROR;
    return CO_E_CLASSSTRING;
}
