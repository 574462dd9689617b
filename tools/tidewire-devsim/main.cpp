// tidewire-devsim: a simulated serial device on a pseudo-terminal, linked as COMn in the prefix.
#include "platform/base/commandline.h"
#include "platform/base/prefix.h"
#include "tools/tidewire-devsim/modes.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "tidewire-devsim", devsim::kUsage); status >= 0)
        return status;
    std::string error;
    const auto options = devsim::parseOptions(argc, argv, error);
    if (!options)
        return tidewire_usage_error("tidewire-devsim", error.c_str(), devsim::kUsage);
    if (options->help) {
        std::fputs(devsim::kUsage, stdout);
        return 0;
    }
    if (!options->prefix.empty())
        setenv("TIDEWIRE_PREFIX", options->prefix.c_str(), 1);
    try {
        const devsim::SignalWatch signals;  // before the link exists, so a stop always removes it
        devsim::PtyDevice device(tidewire::prefixPath(), options->com);
        std::printf("tidewire-devsim: %s is %s\n", options->com.c_str(), device.slavePath().c_str());
        std::fflush(stdout);
        return options->load ? devsim::runLoad(*options, device, signals)
                             : devsim::runDemo(*options, device, signals);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tidewire-devsim: %s\n", e.what());
        return 1;
    }
}
