// dlopen-based shared libraries and the path of the library holding an address.
#include "platform/com/library.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace tidewire::com {

SharedLibrary::SharedLibrary(const std::string& path)
{
    dlerror();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* message = dlerror();
        m_error = message ? message : "cannot load " + path;
    }
}

SharedLibrary::~SharedLibrary()
{
    unload();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void* SharedLibrary::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void SharedLibrary::unload()
{
    if (m_handle)
        dlclose(std::exchange(m_handle, nullptr));
}

bool SharedLibrary::isLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);  // RTLD_NOLOAD still counted a reference
    return true;
}

std::string libraryPathContaining(const void* address)
{
    Dl_info info {};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return info.dli_fname;
    return resolved;
}

}  // namespace tidewire::com
