// The component library's counts of live objects and server locks (changed atomically from any
// thread); the library may unload only when both are zero.
#pragma once

#include "platform/com/classfactory.h"

namespace bkregedit {

// The library's own tag: its counts are no other component's.
struct ModuleTag {};
using Module = tidewire::com::ModuleCounts<ModuleTag>;

}  // namespace bkregedit
