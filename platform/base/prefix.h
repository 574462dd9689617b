// The prefix folder that holds all machine state: registry hive, Windows directory, COM port links;
// and where an installed program finds what its package ships.
// $TIDEWIRE_PREFIX, or ${XDG_DATA_HOME:-$HOME/.local/share}/tidewire when it is unset or empty.
#pragma once

#include <string>

namespace tidewire {

// The prefix folder, without a trailing '/'. Read from the environment on every call, so tests
// that point TIDEWIRE_PREFIX at a fresh folder see it at once.
std::string prefixPath();

// prefixPath() + "/" + relative.
std::string prefixFile(const std::string& relative);

// The running program's file: /proc/self/exe resolved, "" when it cannot be read.
std::string executableFile();

// The folder part of `path` (without the last '/'); "" when it has none.
std::string folderOf(const std::string& path);

// The running program's folder; "" when the program's file cannot be read.
std::string programFolder();

// The data folder an installed program's package ships, <program folder>/../share/tidewire; ""
// when there is none, as for a program run from its build folder. Holds the system class hive.
std::string installedDataFolder();

// Where the program keeps `name`, a file of its own that lives "beside the executable":
// in its folder when run from a build folder the user can write; in the prefix (made when
// missing) when the program is installed or its folder is not writable, so each user keeps
// their own. TIDEWIRE_TEST_MODULE_FOLDER, when set, is the folder instead (a test seam).
std::string moduleFolderFile(const std::string& name);

// A file the program reads from beside its executable ("Tidewire Help.chm"): `path` itself, or,
// when an installed program's folder lacks it, the copy its package ships in installedDataFolder().
std::string shippedBesideProgram(const std::string& path);

// Creates the folder and every missing parent (mode 0700 for new ones). Returns false and sets
// errno when a part exists and is no folder, or cannot be made.
bool makeFolders(const std::string& path);

}  // namespace tidewire
