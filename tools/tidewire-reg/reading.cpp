// Enumeration of subkeys and values with buffers that grow when an entry outgrows them (another
// process may write while we read).
#include "tools/tidewire-reg/reading.h"

#include "tools/tidewire-reg/toolerror.h"

namespace tidewire::reg {

namespace {

struct Sizes {
    DWORD keyName = 0, valueName = 0, data = 0;
};

Sizes largestEntries(HKEY key, const std::string& what)
{
    Sizes sizes;
    const LONG rc = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &sizes.keyName,
                                     nullptr, nullptr, &sizes.valueName, &sizes.data, nullptr,
                                     nullptr);
    if (rc != ERROR_SUCCESS)
        failWithCode(what, rc);
    return sizes;
}

}  // namespace

std::vector<std::string> subKeyNames(HKEY key, const std::string& what)
{
    std::vector<std::string> names;
    Sizes sizes = largestEntries(key, what);
    for (DWORD index = 0;;) {
        std::string name(sizes.keyName + 1, '\0');
        DWORD size = static_cast<DWORD>(name.size());
        const LONG rc = RegEnumKeyExA(key, index, name.data(), &size, nullptr, nullptr, nullptr,
                                      nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            return names;
        if (rc == ERROR_MORE_DATA) {
            sizes.keyName = size;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            failWithCode(what, rc);
        name.resize(size);
        names.push_back(std::move(name));
        ++index;
    }
}

std::vector<Value> allValues(HKEY key, const std::string& what)
{
    std::vector<Value> values;
    Sizes sizes = largestEntries(key, what);
    for (DWORD index = 0;;) {
        Value value;
        value.name.assign(sizes.valueName + 1, '\0');
        value.data.assign(sizes.data, '\0');
        DWORD nameSize = static_cast<DWORD>(value.name.size());
        DWORD dataSize = sizes.data;
        const LONG rc = RegEnumValueA(key, index, value.name.data(), &nameSize, nullptr,
                                      &value.type, reinterpret_cast<BYTE*>(value.data.data()),
                                      &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS)
            return values;
        if (rc == ERROR_MORE_DATA) {
            sizes = largestEntries(key, what);
            continue;
        }
        if (rc != ERROR_SUCCESS)
            failWithCode(what, rc);
        value.name.resize(nameSize);
        value.data.resize(dataSize);
        values.push_back(std::move(value));
        ++index;
    }
}

std::optional<Value> readValue(HKEY key, const std::string& name, const std::string& what)
{
    Value value;
    value.name = name;
    for (DWORD size = 0;;) {
        value.data.assign(size, '\0');
        // A non-null buffer even for 0 bytes, so the call reports a too-small buffer.
        BYTE empty = 0;
        BYTE* buffer = size ? reinterpret_cast<BYTE*>(value.data.data()) : &empty;
        const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, buffer, &size);
        if (rc == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (rc == ERROR_SUCCESS) {
            value.data.resize(size);
            return value;
        }
        if (rc != ERROR_MORE_DATA)
            failWithCode(what, rc);
    }
}

}  // namespace tidewire::reg
