// Message texts for result codes. The system's own texts (one short line each, ending in CR LF as
// the platform's do) exist for the codes the runtime, automation and the registry produce, and for
// those Win32 codes bare; any other code has none. comErrorText() makes the text a caller shows.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/com/hresult.h"

#include <string>

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))

extern "C" {

// With FORMAT_MESSAGE_FROM_SYSTEM: copies the system text for messageId (an HRESULT, or a bare
// Win32 code) with its NUL into buffer and returns its length; 0 when there is no text, the
// buffer is too small, or the flags ask for anything else (source, arguments, allocation).
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, void* arguments);

}  // extern "C"

namespace tidewire::com {

// The system text for code, CR LF included; "" when there is none.
std::string systemMessageText(HRESULT code);

// The text shown for a failed call: the system text without its final CR LF; else
// "IDispatch error #<code - 0x80040200>" for 0x80040201..0x8004FFFF; else "Unknown error 0x<HEX>".
std::string comErrorText(HRESULT code);

}  // namespace tidewire::com
