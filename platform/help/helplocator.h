// Finding the help library's `HtmlHelpA` once: the registered path (at most 260 bytes), else the
// library's file name, looked for beside the platform's libraries first and then by the system's
// search. Whatever the first look-up finds, or fails to find, holds for good.
#pragma once

#include "platform/com/library.h"

#include <cstdint>
#include <string>

namespace tidewire::help {

using HtmlHelpFunction = void* (*)(void* owner, const char* path, unsigned command,
                                   std::uintptr_t data);

// The class the help library is registered under, and the file name it is loaded by otherwise.
inline constexpr const char* kHelpClassId = "{ADB880A6-D8FF-11CF-9377-00AA003B7A11}";
inline constexpr const char* kHelpLibraryFileName = "libtidewire_help.so";

class HelpLocator {
public:
    explicit HelpLocator(std::string fileName = kHelpLibraryFileName);

    // The entry point, looked up on the first call only; null when there is none.
    HtmlHelpFunction entry();

private:
    std::string m_fileName;
    bool m_searched = false;
    com::SharedLibrary m_library;
    HtmlHelpFunction m_entry = nullptr;
};

// The default value of the help class's InprocServer32 key, or "" when it is missing, not text or
// longer than the platform's 260 bytes.
std::string registeredHelpLibrary();

}  // namespace tidewire::help
