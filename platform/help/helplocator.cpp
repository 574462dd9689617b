// The help library's look-up: registry first, then the file name; one try per locator.
#include "platform/help/helplocator.h"

#include "platform/registry/regkey.h"

#include <cstring>
#include <utility>

namespace tidewire::help {
namespace {

// The file name in the folder of the platform's own libraries, where the help library is built
// and installed with them; the loader's search by bare name would depend on who calls dlopen.
std::string besidePlatformLibraries(const std::string& fileName)
{
    const std::string runtime = com::libraryPathContaining(
        reinterpret_cast<const void*>(&com::libraryPathContaining));
    const std::size_t slash = runtime.rfind('/');
    if (fileName.find('/') != std::string::npos || slash == std::string::npos)
        return {};
    return runtime.substr(0, slash + 1) + fileName;
}

}  // namespace

std::string registeredHelpLibrary()
{
    RegKey key;
    const std::string subKey = std::string("CLSID\\") + kHelpClassId + "\\InprocServer32";
    if (key.open(HKEY_CLASSES_ROOT, subKey.c_str(), KEY_READ) != ERROR_SUCCESS)
        return {};
    char path[260] = {};
    DWORD size = sizeof path;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(path), &size)
            != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return std::string(path, strnlen(path, size));
}

HelpLocator::HelpLocator(std::string fileName) : m_fileName(std::move(fileName)) {}

HtmlHelpFunction HelpLocator::entry()
{
    if (std::exchange(m_searched, true))
        return m_entry;
    if (const std::string registered = registeredHelpLibrary(); !registered.empty())
        m_library = com::SharedLibrary(registered);
    if (const std::string beside = besidePlatformLibraries(m_fileName); !m_library.loaded() && !beside.empty())
        m_library = com::SharedLibrary(beside);
    if (!m_library.loaded())
        m_library = com::SharedLibrary(m_fileName);
    m_entry = m_library.function<HtmlHelpFunction>("HtmlHelpA");
    return m_entry;
}

}  // namespace tidewire::help
