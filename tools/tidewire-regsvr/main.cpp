// tidewire-regsvr [-u] LIBRARY: registers (or with -u unregisters) an in-process server library by
// loading it and calling its DllRegisterServer (DllUnregisterServer). Exit 0 on success; on any
// failure a message on stderr and exit 1.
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

struct Request {
    bool unregister = false;
    std::string library;
};

bool parseArguments(int argc, char** argv, Request& request)
{
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "-u") == 0) {
        request.unregister = true;
        ++i;
    }
    if (i != argc - 1 || argv[i][0] == '-')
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
