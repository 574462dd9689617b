// The profile-string functions over Document and the locked, atomic file update.
#include "platform/profile/profile.h"

#include "platform/profile/profilefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using tidewire::profile::Document;

namespace {

std::optional<Document> loadNamed(LPCSTR fileName)
{
    if (!fileName)
        return std::nullopt;
    return tidewire::profile::load(tidewire::profile::resolveProfilePath(fileName));
}

// Copies text and its NUL, cutting it to fit; the count copied without the NUL.
DWORD copyText(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count;
}

// Copies NUL-terminated items and a final NUL. When they do not fit, the last item that fits
// partly is cut and the list still ends in two NULs; the result is then size - 2.
DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& item : items)
        list += item + '\0';
    if (list.size() + 1 > size) {
        std::memcpy(buffer, list.data(), size - 2);
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return size - 2;
    }
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    if (list.empty())
        buffer[1] = '\0';
    return static_cast<DWORD>(list.size());
}

std::string withoutTrailingBlanks(LPCSTR text)
{
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out;
}

}  // namespace

extern "C" {

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName)
{
    std::optional<Document> document = loadNamed(fileName);
    if (!document)
        document = Document();
    if (!section)
        return copyList(document->sectionNames(), buffer, size);
    if (!key) {
        std::vector<std::string> keys;
        for (const auto& entry : document->entries(section))
            keys.push_back(entry.first);
        return copyList(keys, buffer, size);
    }
    std::optional<std::string> value = document->value(section, key);
    return copyText(value ? *value : withoutTrailingBlanks(defaultValue), buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    std::optional<Document> document = loadNamed(fileName);
    if (!document || !section || !key)
        return static_cast<UINT>(defaultValue);
    std::optional<std::string> value = document->value(section, key);
    if (!value)
        return static_cast<UINT>(defaultValue);
    errno = 0;
    long long number = std::strtoll(value->c_str(), nullptr, 10);
    if (number > INT32_MAX || number < INT32_MIN)
        number = number > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<UINT>(static_cast<INT>(number));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section || !fileName)
        return FALSE;
    std::string path = tidewire::profile::resolveProfilePath(fileName);
    auto error = tidewire::profile::update(path, [&](Document& document) {
        if (!key)
            document.removeSection(section);
        else if (!value)
            document.removeKey(section, key);
        else
            document.setValue(section, key, value);
        return true;
    });
    if (error)
        errno = error->errnoValue;
    return error ? FALSE : TRUE;
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName)
{
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, fileName);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    std::optional<Document> document = loadNamed(fileName);
    std::vector<std::string> lines;
    if (document && section)
        for (const auto& [name, value] : document->entries(section))
            lines.push_back(name + "=" + value);
    return copyList(lines, buffer, size);
}

}  // extern "C"
