// The program's numbered string table (its resource strings) and the module file name.
#pragma once

#include "platform/base/wintypes.h"

#include <QString>
#include <string>
#include <utility>

namespace tidewire {

struct StringResource {
    UINT id;
    const char* text;  // UTF-8
};

// Adds entries to the one table of the process; a later entry with the same id replaces it.
// Programs and their layers add their strings at start (each layer registers its own range).
void addStrings(std::initializer_list<StringResource> entries);

// The text of `id`, or an empty string when the table has none.
QString loadString(UINT id);

// The running program's file: /proc/self/exe resolved, "" when it cannot be read.
std::string moduleFileName();

}  // namespace tidewire
