// The system's message texts for result codes, and the text callers show for a failed call.
#include "platform/com/errortext.h"

#include <cstdio>
#include <cstring>

namespace tidewire::com {
namespace {

struct MessageText {
    std::uint32_t code;
    const char* text;
};

// Codes of the runtime, automation and self-registration.
constexpr MessageText kResultTexts[] = {
    {0x00000000u, "The operation completed successfully.\r\n"},
    {0x8000FFFFu, "Catastrophic failure\r\n"},
    {0x80004001u, "Not implemented\r\n"},
    {0x80004002u, "No such interface supported\r\n"},
    {0x80004003u, "Invalid pointer\r\n"},
    {0x80004004u, "Operation aborted\r\n"},
    {0x80004005u, "Unspecified error\r\n"},
    {0x80010106u, "Cannot change thread mode after it is set.\r\n"},
    {0x80020001u, "Unknown interface.\r\n"},
    {0x80020003u, "Member not found.\r\n"},
    {0x80020004u, "Parameter not found.\r\n"},
    {0x80020005u, "Type mismatch.\r\n"},
    {0x80020006u, "Unknown name.\r\n"},
    {0x80020007u, "No named arguments.\r\n"},
    {0x80020008u, "Bad variable type.\r\n"},
    {0x80020009u, "Exception occurred.\r\n"},
    {0x8002000Au, "Out of present range.\r\n"},
    {0x8002000Bu, "Invalid index.\r\n"},
    {0x8002000Du, "Memory is locked.\r\n"},
    {0x8002000Eu, "Invalid number of parameters.\r\n"},
    {0x8002000Fu, "Parameter not optional.\r\n"},
    {0x8002801Cu, "Error accessing the OLE registry.\r\n"},
    {0x8002801Du, "Library not registered.\r\n"},
    {0x80040110u, "Class does not support aggregation (or class object is remote)\r\n"},
    {0x80040111u, "ClassFactory cannot supply requested class\r\n"},
    {0x80040150u, "Could not read key from registry\r\n"},
    {0x80040151u, "Could not write key to registry\r\n"},
    {0x80040154u, "Class not registered\r\n"},
    {0x80040155u, "Interface not registered\r\n"},
    {0x800401F0u, "CoInitialize has not been called.\r\n"},
    {0x800401F3u, "Invalid class string\r\n"},
    {0x800401F8u, "DLL for class not found\r\n"},
    {0x800401F9u, "Error in the DLL\r\n"},
};

// Win32 codes of the registry and the loader; also reached as HRESULT_FROM_WIN32 of them.
constexpr MessageText kWin32Texts[] = {
    {0, "The operation completed successfully.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough storage is available to process this command.\r\n"},
    {13, "The data is invalid.\r\n"},
    {14, "Not enough storage is available to complete this operation.\r\n"},
    {33, "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {127, "The specified procedure could not be found.\r\n"},
    {170, "The requested resource is in use.\r\n"},
    {193, "The file is not a valid shared library.\r\n"},
    {234, "More data is available.\r\n"},
    {259, "No more data is available.\r\n"},
    {1009, "The configuration registry database is corrupt.\r\n"},
    {1010, "The configuration registry key is invalid.\r\n"},
    {1011, "The configuration registry key could not be opened.\r\n"},
    {1012, "The configuration registry key could not be read.\r\n"},
    {1013, "The configuration registry key could not be written.\r\n"},
    {1016, "An I/O operation initiated by the registry failed unrecoverably.\r\n"},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
};

template <std::size_t N>
const char* lookUp(const MessageText (&table)[N], std::uint32_t code)
{
    for (const MessageText& m : table)
        if (m.code == code)
            return m.text;
    return nullptr;
}

const char* systemText(std::uint32_t code)
{
    if (const char* text = lookUp(kResultTexts, code))
        return text;
    if ((code & 0xFFFF0000u) == 0x80070000u || code <= 0xFFFFu)
        return lookUp(kWin32Texts, code & 0xFFFFu);
    return nullptr;
}

}  // namespace

std::string systemMessageText(HRESULT code)
{
    const char* text = systemText(static_cast<std::uint32_t>(code));
    return text ? text : "";
}

std::string comErrorText(HRESULT code)
{
    std::string text = systemMessageText(code);
    if (!text.empty()) {
        if (text.size() >= 2 && text.back() == '\n') {
            text.pop_back();
            if (text.back() == '\r')
                text.pop_back();
        }
        return text;
    }
    const auto value = static_cast<std::uint32_t>(code);
    char buffer[64];
    if (value >= 0x80040201u && value <= 0x8004FFFFu)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>(value - 0x80040200u));
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX", static_cast<unsigned long>(value));
    return buffer;
}

}  // namespace tidewire::com

extern "C" DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD,
                                LPSTR buffer, DWORD size, void* arguments)
{
    const DWORD supported = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~supported) || source || !buffer)
        return 0;
    (void)arguments;  // the system's texts have no inserts
    const std::string text = tidewire::com::systemMessageText(static_cast<HRESULT>(messageId));
    if (text.empty() || text.size() + 1 > size)
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
