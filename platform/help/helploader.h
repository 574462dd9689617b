// The programs' HTML Help call. The help library is found on first use: the path registered as the
// in-process server of the help class (HKEY_CLASSES_ROOT\CLSID\{ADB880A6-...}\InprocServer32), else
// the library's file name; its `HtmlHelpA` entry is taken. When neither way finds it, every call of
// the run does nothing and returns null (no second try).
#pragma once

#include <cstdint>

namespace tidewire::help {

inline constexpr unsigned HH_DISPLAY_TOPIC = 0;

// Shows path ("FILE.chm::/TOPIC.htm") in the help viewer, a process of its own, and returns at
// once: a handle of the viewer (its process id), or null when no viewer took the topic.
void* HtmlHelpA(void* owner, const char* path, unsigned command, std::uintptr_t data);

}  // namespace tidewire::help
