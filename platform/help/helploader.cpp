// HtmlHelpA through one process-wide locator.
#include "platform/help/helploader.h"

#include "platform/help/helplocator.h"

namespace tidewire::help {

void* HtmlHelpA(void* owner, const char* path, unsigned command, std::uintptr_t data)
{
    static HelpLocator locator;
    const HtmlHelpFunction entry = locator.entry();
    return entry ? entry(owner, path, command, data) : nullptr;
}

}  // namespace tidewire::help
