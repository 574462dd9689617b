// Writing and removing registration keys, and the type library's TypeLib and Interface keys.
#include "platform/com/registration.h"

#include "platform/com/hresult.h"
#include "platform/registry/regkey.h"

namespace tidewire::com {
namespace {

HRESULT writeEntry(HKEY root, const RegistryEntry& entry)
{
    RegKey key;
    LONG error = key.create(root, entry.key.c_str());
    if (error != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(error);
    if (!entry.text)
        return S_OK;
    error = RegSetValueExA(key.get(), entry.valueName.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(entry.text->c_str()),
                           static_cast<DWORD>(entry.text->size() + 1));
    return HRESULT_FROM_WIN32(error);
}

bool hasSubkeys(HKEY root, const std::string& path)
{
    RegKey key;
    DWORD subkeys = 0;
    return key.open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS
           && RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
           && subkeys > 0;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

HRESULT writeRegistryEntries(HKEY root, const std::vector<RegistryEntry>& entries)
{
    for (const RegistryEntry& entry : entries)
        if (const HRESULT hr = writeEntry(root, entry); FAILED(hr))
            return hr;
    return S_OK;
}

HRESULT removeRegistryTree(HKEY root, const std::string& key)
{
    const LONG error = RegDeleteTreeA(root, key.c_str());
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return S_OK;
    return HRESULT_FROM_WIN32(error);
}

HRESULT registerTypeLibrary(const TypeLibraryRegistration& library)
{
    const std::string libid = guidToString(library.libid);
    const std::string versionKey = "TypeLib\\" + libid + "\\" + library.version;
    const std::string marshaller = guidToString(CLSID_PSOAInterface);
    std::vector<RegistryEntry> entries = {
        {versionKey, "", library.helpString},
        {versionKey + "\\0\\linux64", "", library.libraryPath},
        {versionKey + "\\FLAGS", "", "0"},
        {versionKey + "\\HELPDIR", "", folderOf(library.libraryPath)},
    };
    for (const TypeLibraryInterface& itf : library.interfaces) {
        const std::string key = "Interface\\" + guidToString(itf.iid);
        entries.push_back({key, "", itf.name});
        entries.push_back({key + "\\ProxyStubClsid", "", marshaller});
        entries.push_back({key + "\\ProxyStubClsid32", "", marshaller});
        entries.push_back({key + "\\TypeLib", "", libid});
        entries.push_back({key + "\\TypeLib", "Version", library.version});
    }
    const HRESULT hr = writeRegistryEntries(HKEY_CLASSES_ROOT, entries);
    return FAILED(hr) ? TYPE_E_REGISTRYACCESS : S_OK;
}

HRESULT unregisterTypeLibrary(const TypeLibraryRegistration& library)
{
    const std::string libKey = "TypeLib\\" + guidToString(library.libid);
    HRESULT result = removeRegistryTree(HKEY_CLASSES_ROOT, libKey + "\\" + library.version);
    if (!hasSubkeys(HKEY_CLASSES_ROOT, libKey)) {
        const HRESULT hr = removeRegistryTree(HKEY_CLASSES_ROOT, libKey);
        result = FAILED(result) ? result : hr;
    }
    for (const TypeLibraryInterface& itf : library.interfaces) {
        const HRESULT hr = removeRegistryTree(HKEY_CLASSES_ROOT, "Interface\\" + guidToString(itf.iid));
        result = FAILED(result) ? result : hr;
    }
    return FAILED(result) ? TYPE_E_REGISTRYACCESS : S_OK;
}

HRESULT registerControl(const ControlRegistration& control)
{
    const std::string& path = control.library.libraryPath;
    if (path.empty())
        return SELFREG_E_CLASS;
    const std::string clsid = guidToString(control.clsid);
    const std::string key = "CLSID\\" + clsid;
    const HRESULT hr = writeRegistryEntries(HKEY_CLASSES_ROOT, {
        {key, "", control.name},
        {key + "\\InprocServer32", "", path},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\ProgID", "", control.progId},
        {key + "\\Control", "", std::nullopt},
        {key + "\\TypeLib", "", guidToString(control.library.libid)},
        {key + "\\Version", "", control.library.version},
        {control.progId, "", control.name},
        {control.progId + "\\CLSID", "", clsid},
    });
    if (FAILED(hr))
        return SELFREG_E_CLASS;
    return SUCCEEDED(registerTypeLibrary(control.library)) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT unregisterControl(const ControlRegistration& control)
{
    const HRESULT classResult =
        removeRegistryTree(HKEY_CLASSES_ROOT, "CLSID\\" + guidToString(control.clsid));
    const HRESULT progResult = removeRegistryTree(HKEY_CLASSES_ROOT, control.progId);
    const HRESULT libResult = unregisterTypeLibrary(control.library);
    if (FAILED(classResult) || FAILED(progResult))
        return SELFREG_E_CLASS;
    return SUCCEEDED(libResult) ? S_OK : SELFREG_E_TYPELIB;
}

}  // namespace tidewire::com
