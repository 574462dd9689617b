// The prefix folder: where it is, and making it on demand.
#include "platform/base/prefix.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

std::string executableFile()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string programFolder()
{
    return folderOf(executableFile());
}

std::string installedDataFolder()
{
    const std::string program = programFolder();
    if (program.empty())
        return {};
    const std::string folder = program + "/../share/tidewire";
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

std::string moduleFolderFile(const std::string& name)
{
    // Tests that run the programs' code in process give each case a folder of its own, since
    // cases of one test program run side by side from one folder.
    if (const char* folder = std::getenv("TIDEWIRE_TEST_MODULE_FOLDER"); folder && *folder)
        return std::string(folder) + "/" + name;
    if (executableFile().empty())
        return name;
    const std::string folder = programFolder();
    if (installedDataFolder().empty() && access(folder.empty() ? "/" : folder.c_str(), W_OK) == 0)
        return folder + "/" + name;
    makeFolders(prefixPath());  // a failure shows when the file is written
    return prefixFile(name);
}

std::string shippedBesideProgram(const std::string& path)
{
    struct stat st {};
    const std::size_t slash = path.rfind('/');
    if (stat(path.c_str(), &st) == 0 || slash == std::string::npos || executableFile().empty()
        || folderOf(path) != programFolder())
        return path;
    const std::string data = installedDataFolder();
    const std::string shipped = data + path.substr(slash);
    return !data.empty() && stat(shipped.c_str(), &st) == 0 ? shipped : path;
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
