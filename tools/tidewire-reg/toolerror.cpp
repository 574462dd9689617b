// Error messages built from registry codes.
#include "tools/tidewire-reg/toolerror.h"

#include "platform/registry/registry.h"

#include <cstring>

namespace tidewire::reg {

void failWithCode(const std::string& what, LONG code)
{
    const char* known = tidewireRegErrorText(code);
    std::string message = what + ": " + (known ? known : "error " + std::to_string(code));
    // The registry's own account names the hive file when the hive was at fault.
    const char* detail = tidewireRegLastErrorText();
    if (detail && *detail && (!known || std::strcmp(detail, known) != 0))
        message += " (" + std::string(detail) + ")";
    throw ToolError(message);
}

}  // namespace tidewire::reg
