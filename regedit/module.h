// The component library's counts of live objects and server locks (changed atomically from any
// thread); the library may unload only when both are zero.
#pragma once

namespace bkregedit {

void objectCreated();
void objectDestroyed();
void serverLocked();
void serverUnlocked();
bool libraryInUse();

}  // namespace bkregedit
