// Parsing of the root and path of a key name on the command line.
#include "tools/tidewire-reg/keyname.h"

#include "tools/tidewire-reg/toolerror.h"

#include <strings.h>

namespace tidewire::reg {

namespace {

struct Root {
    const char* shortName;
    const char* longName;
    HKEY key;
};

const Root roots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKU", "HKEY_USERS", HKEY_USERS},
};

}  // namespace

KeyName parseKeyName(const std::string& text)
{
    const std::size_t slash = text.find('\\');
    const std::string root = text.substr(0, slash);
    for (const Root& candidate : roots) {
        if (strcasecmp(root.c_str(), candidate.shortName) != 0 &&
            strcasecmp(root.c_str(), candidate.longName) != 0)
            continue;
        KeyName name{candidate.key, candidate.longName, ""};
        if (slash != std::string::npos)
            name.path = text.substr(slash + 1);
        if (!name.path.empty() && name.path.back() == '\\')
            name.path.pop_back();
        return name;
    }
    throw ToolError("Invalid key name \"" + text +
                    "\": it must start with HKLM, HKCU, HKCR, HKU or their long names");
}

}  // namespace tidewire::reg
