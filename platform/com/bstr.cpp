// BSTR allocation (length prefix + text + NUL in one block from malloc, so every module of the
// process frees with the same allocator) and ISO-8859-1 conversions.
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// A block for byteLength bytes of text plus a wide NUL; the text starts zero-filled, or is left
// for the caller to fill.
BSTR allocateBytes(std::size_t byteLength, bool zeroFilled = true)
{
    if (byteLength > std::numeric_limits<std::uint32_t>::max() - kPrefix - sizeof(OLECHAR))
        return nullptr;
    const std::size_t size = kPrefix + byteLength + sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(zeroFilled ? std::calloc(1, size) : std::malloc(size));
    if (!block)
        return nullptr;
    const auto length = static_cast<std::uint32_t>(byteLength);
    std::memcpy(block, &length, kPrefix);
    std::memset(block + size - sizeof(OLECHAR), 0, sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(block + kPrefix);
}

void widen(std::string_view ansi, char16_t* wide)
{
    for (std::size_t i = 0; i < ansi.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(ansi[i]));
}

unsigned char* blockOf(BSTR text)
{
    return reinterpret_cast<unsigned char*>(text) - kPrefix;
}

}  // namespace

extern "C" BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    BSTR s = allocateBytes(static_cast<std::size_t>(length) * sizeof(OLECHAR));
    if (s && text)
        std::memcpy(s, text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
    return s;
}

extern "C" BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

extern "C" BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    BSTR s = allocateBytes(length);
    if (s && bytes)
        std::memcpy(s, bytes, length);
    return s;
}

extern "C" BOOL SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (!target)
        return FALSE;
    BSTR copy = SysAllocString(text);
    if (text && !copy)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

extern "C" void SysFreeString(BSTR text)
{
    if (text)
        std::free(blockOf(text));
}

extern "C" UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t length = 0;
    std::memcpy(&length, blockOf(text), kPrefix);
    return length;
}

extern "C" UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

namespace tidewire::com {

std::u16string wideFromAnsi(std::string_view ansi)
{
    std::u16string wide(ansi.size(), u'\0');
    widen(ansi, wide.data());
    return wide;
}

std::string ansiFromWide(std::u16string_view wide)
{
    std::string ansi(wide.size(), '\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        ansi[i] = wide[i] <= 0xFF ? static_cast<char>(wide[i]) : '?';
    return ansi;
}

// Widened straight into the new string: the writers of large texts (the terminal's host output)
// pay one allocation and one pass.
BSTR bstrFromAnsi(std::string_view ansi)
{
    BSTR text = allocateBytes(ansi.size() * sizeof(OLECHAR), false);
    if (text)
        widen(ansi, text);
    return text;
}

std::string ansiFromBstr(BSTR text)
{
    if (!text)
        return {};
    return ansiFromWide(std::u16string_view(text, SysStringLen(text)));
}

std::string ansiTextFromBstr(BSTR text)
{
    std::string all = ansiFromBstr(text);
    all.resize(std::strlen(all.c_str()));
    return all;
}

}  // namespace tidewire::com
