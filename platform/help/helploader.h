// The programs' HTML Help call. The help library is found on first use: the path registered as the
// in-process server of the help class (HKEY_CLASSES_ROOT\CLSID\{ADB880A6-...}\InprocServer32), else
// the library's file name; its `HtmlHelpA` entry is taken. When neither way finds it, every call of
// the run does nothing and returns null (no second try).
#pragma once

#include <cstdint>

namespace tidewire::help {

inline constexpr unsigned HH_DISPLAY_TOPIC = 0;

// Opens the help viewer at path ("FILE.chm::/TOPIC.htm"); the viewer's window, or null.
void* HtmlHelpA(void* owner, const char* path, unsigned command, std::uintptr_t data);

}  // namespace tidewire::help
