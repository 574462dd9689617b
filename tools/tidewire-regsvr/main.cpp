// tidewire-regsvr [-u] LIBRARY: registers (or with -u unregisters) an in-process server library by
// loading it and calling its DllRegisterServer (DllUnregisterServer). Exit 0 on success; on any
// failure a message on stderr and exit 1; exit 2 for an unknown option.
#include "platform/base/commandline.h"
#include "platform/com/errortext.h"
#include "platform/com/interfaces.h"
#include "platform/com/library.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "usage: tidewire-regsvr [-u] LIBRARY\n"
    "       tidewire-regsvr --help | --version\n"
    "Registers the in-process server LIBRARY (with -u: unregisters it) in the prefix's registry.\n";

struct Request {
    bool unregister = false;
    std::string library;
};

// The first unknown option of the command line, or nullptr.
const char* unknownOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (tidewire_is_option(argv[i]) && (i > 1 || std::strcmp(argv[i], "-u") != 0))
            return argv[i];
    }
    return nullptr;
}

bool parseArguments(int argc, char** argv, Request& request)
{
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "-u") == 0) {
        request.unregister = true;
        ++i;
    }
    if (i != argc - 1)
        return false;
    request.library = argv[i];
    return true;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "tidewire-regsvr: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = tidewire_standard_option(argc, argv, "tidewire-regsvr", kUsage); status >= 0)
        return status;
    if (const char* option = unknownOption(argc, argv))
        return tidewire_unknown_option("tidewire-regsvr", option, kUsage);
    Request request;
    if (!parseArguments(argc, argv, request))
        return fail("usage: tidewire-regsvr [-u] LIBRARY");

    // A full path, so the loader takes the file named and the server records where it lives.
    char resolved[PATH_MAX];
    if (!realpath(request.library.c_str(), resolved))
        return fail(request.library + ": " + std::strerror(errno));
    const tidewire::com::SharedLibrary library(resolved);
    if (!library.loaded())
        return fail("cannot load " + std::string(resolved) + ": " + library.error());

    const char* entryPoint = request.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto function = library.function<DllRegisterServerFunction>(entryPoint);
    if (!function)
        return fail(std::string(resolved) + " has no entry point " + entryPoint);
    const HRESULT hr = function();
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        return fail(std::string(entryPoint) + " in " + resolved + " failed: "
                    + tidewire::com::comErrorText(hr) + " (" + code + ")");
    }
    std::printf("%s in %s succeeded.\n", entryPoint, resolved);
    return 0;
}
