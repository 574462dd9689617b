// The prefix folder that holds all machine state: registry hive, Windows directory, COM port links.
// $TIDEWIRE_PREFIX, or ${XDG_DATA_HOME:-$HOME/.local/share}/tidewire when it is unset or empty.
#pragma once

#include <string>

namespace tidewire {

// The prefix folder, without a trailing '/'. Read from the environment on every call, so tests
// that point TIDEWIRE_PREFIX at a fresh folder see it at once.
std::string prefixPath();

// prefixPath() + "/" + relative.
std::string prefixFile(const std::string& relative);

// Creates the folder and every missing parent (mode 0700 for new ones). Returns false and sets
// errno when a part exists and is no folder, or cannot be made.
bool makeFolders(const std::string& path);

}  // namespace tidewire
