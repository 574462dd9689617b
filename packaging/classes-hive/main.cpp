// tidewire-classes-hive HIVE_PREFIX LIBRARY_FOLDER: turns the classes registered into the prefix
// HIVE_PREFIX (by tidewire-regsvr on the built components of LIBRARY_FOLDER) into the machine's
// classes a package ships: every text value naming a file of LIBRARY_FOLDER keeps the file name
// alone, which the runtime loads from its own library folder wherever the package is unpacked; a
// value naming the folder itself becomes empty. Exit 0 on success, else a message and exit 1.
#include "platform/registry/regkey.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TextValue {
    std::string name;
    std::string data;
    DWORD type = REG_NONE;
};

// What a value naming something in `folder` becomes; false when it names nothing there.
bool relocated(const std::string& data, const std::string& folder, std::string& result)
{
    if (data == folder) {
        result.clear();
        return true;
    }
    if (data.size() > folder.size() && data.compare(0, folder.size() + 1, folder + "/") == 0
        && data.find('/', folder.size() + 1) == std::string::npos) {
        result = data.substr(folder.size() + 1);
        return true;
    }
    return false;
}

LONG relocateTree(HKEY key, const std::string& folder)
{
    std::vector<TextValue> values;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameSize = sizeof name;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        TextValue value;
        const LONG rc = RegEnumValueA(key, index, name, &nameSize, nullptr, &value.type, data, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
            continue;
        const std::string text(reinterpret_cast<char*>(data), dataSize && !data[dataSize - 1] ? dataSize - 1 : dataSize);
        value.name.assign(name, nameSize);
        if (relocated(text, folder, value.data))
            values.push_back(value);
    }
    for (const TextValue& value : values) {
        const LONG rc = RegSetValueExA(key, value.name.c_str(), 0, value.type,
                                       reinterpret_cast<const BYTE*>(value.data.c_str()),
                                       static_cast<DWORD>(value.data.size() + 1));
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameSize = sizeof name;
        const LONG rc = RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            return rc;
        tidewire::RegKey child;
        if (const LONG open = child.open(key, name); open != ERROR_SUCCESS)
            return open;
        if (const LONG inner = relocateTree(child.get(), folder); inner != ERROR_SUCCESS)
            return inner;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tidewire-classes-hive HIVE_PREFIX LIBRARY_FOLDER\n");
        return 1;
    }
    setenv("TIDEWIRE_PREFIX", argv[1], 1);
    char resolved[PATH_MAX];
    std::string folder = realpath(argv[2], resolved) ? resolved : argv[2];
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (const LONG rc = relocateTree(HKEY_CLASSES_ROOT, folder); rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "tidewire-classes-hive: %s: registry error %ld\n", argv[1], static_cast<long>(rc));
        return 1;
    }
    return 0;
}
