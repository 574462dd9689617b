// The prefix folder: where it is, and making it on demand.
#include "platform/base/prefix.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace tidewire {

std::string prefixPath()
{
    if (const char* prefix = std::getenv("TIDEWIRE_PREFIX"); prefix && *prefix) {
        std::string path = prefix;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/tidewire";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tidewire";
}

std::string prefixFile(const std::string& relative)
{
    return prefixPath() + "/" + relative;
}

bool makeFolders(const std::string& path)
{
    if (path.empty())
        return errno = ENOENT, false;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return errno = ENOTDIR, false;
    return true;
}

}  // namespace tidewire
