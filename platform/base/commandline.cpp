// The standard options of every program: see commandline.h.
#include "platform/base/commandline.h"

#include "platform/base/version.h"

#include <cstdio>
#include <cstring>

int tidewire_standard_option(int argc, char* const* argv, const char* name, const char* usage)
{
    if (argc < 2)
        return -1;
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("%s %s\n", name, TIDEWIRE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return -1;
}

int tidewire_only_standard_options(int argc, char* const* argv, const char* name, const char* usage)
{
    if (const int status = tidewire_standard_option(argc, argv, name, usage); status >= 0)
        return status;
    for (int i = 1; i < argc; ++i) {
        if (tidewire_is_option(argv[i]))
            return tidewire_unknown_option(name, argv[i], usage);
    }
    return -1;
}

int tidewire_usage_error(const char* name, const char* problem, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n%s", name, problem, usage);
    return 2;
}

int tidewire_unknown_option(const char* name, const char* option, const char* usage)
{
    std::fprintf(stderr, "%s: unknown option %s\n%s", name, option, usage);
    return 2;
}

int tidewire_is_option(const char* arg)
{
    return arg[0] == '-' && arg[1] != '\0';
}
