// Automation strings (BSTR) and the system's ANSI code page. A BSTR is an OLECHAR (UTF-16) text
// preceded by its length in bytes (uint32) and followed by a NUL; a null BSTR is the empty text.
// The ANSI code page is ISO-8859-1: each byte is the character of the same value, so all 256 byte
// values survive ansi -> wide -> ansi; a wide character above 0xFF becomes '?'.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <string_view>

using BSTR = OLECHAR*;

extern "C" {

// A copy of the NUL-terminated text; null for a null text or when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters, copied from text when it is not null (else zero-filled).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `length` bytes, copied from bytes when it is not null (else zero-filled).
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
// Replaces *target with a new copy of text; false when memory runs out (*target kept).
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

}  // extern "C"

namespace tidewire::com {

std::u16string wideFromAnsi(std::string_view ansi);
std::string ansiFromWide(std::u16string_view wide);

// A new BSTR holding the ANSI text; the caller frees it. Null only when memory runs out.
BSTR bstrFromAnsi(std::string_view ansi);
// The whole BSTR (its stored length, embedded NULs included) in ANSI; "" for null.
std::string ansiFromBstr(BSTR text);
// The BSTR's text up to its first NUL, in ANSI: what a C string of it would hold.
std::string ansiTextFromBstr(BSTR text);

// Owns one BSTR and frees it.
class BStr {
public:
    BStr() = default;
    explicit BStr(std::string_view ansi) : m_text(bstrFromAnsi(ansi)) {}
    explicit BStr(const char* ansi) : m_text(bstrFromAnsi(ansi)) {}
    explicit BStr(const OLECHAR* wide) : m_text(SysAllocString(wide)) {}
    static BStr adopt(BSTR text) { BStr b; b.m_text = text; return b; }
    ~BStr() { SysFreeString(m_text); }
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;
    BStr(BStr&& other) noexcept : m_text(other.release()) {}
    BStr& operator=(BStr&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    BSTR get() const { return m_text; }
    explicit operator bool() const { return m_text != nullptr; }
    UINT length() const { return SysStringLen(m_text); }
    std::string ansi() const { return ansiFromBstr(m_text); }
    // Frees the held text and gives the address for an [out] parameter to fill.
    BSTR* out() { reset(); return &m_text; }
    BSTR release() { BSTR t = m_text; m_text = nullptr; return t; }
    void reset(BSTR text = nullptr)
    {
        SysFreeString(m_text);
        m_text = text;
    }

private:
    BSTR m_text = nullptr;
};

}  // namespace tidewire::com
