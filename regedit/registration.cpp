// Self-registration: the ProgIDs, the class's CLSID tree with the library's own full path, and the
// type library keys; unregistration takes them away again (never HKEY_CLASSES_ROOT\CLSID itself).
#include "regedit/module.h"

#include "platform/com/library.h"
#include "platform/com/registration.h"
#include "regedit/bkregedit.h"

namespace bkregedit {
namespace {

using tidewire::com::guidToString;

constexpr const char* kProgId = "BKRegEdit.BKRegistryEditor.1";
constexpr const char* kVersionIndependentProgId = "BKRegEdit.BKRegistryEditor";
constexpr const char* kClassName = "BKRegistryEditor Class";

std::string classKey()
{
    return "CLSID\\" + guidToString(CLSID_BKRegistryEditor);
}

tidewire::com::TypeLibraryRegistration typeLibrary(const std::string& libraryPath)
{
    return {LIBID_BKREGEDITLib, "1.0", "BKRegEdit 1.0 Type Library", libraryPath,
            {{IID_IBKRegistryEditor, "IBKRegistryEditor"}}};
}

std::vector<tidewire::com::RegistryEntry> classEntries(const std::string& libraryPath)
{
    const std::string clsid = guidToString(CLSID_BKRegistryEditor);
    const std::string key = classKey();
    return {
        {kProgId, "", kClassName},
        {std::string(kProgId) + "\\CLSID", "", clsid},
        {kVersionIndependentProgId, "", kClassName},
        {std::string(kVersionIndependentProgId) + "\\CLSID", "", clsid},
        {std::string(kVersionIndependentProgId) + "\\CurVer", "", kProgId},
        {key, "", kClassName},
        {key + "\\ProgID", "", kProgId},
        {key + "\\VersionIndependentProgID", "", kVersionIndependentProgId},
        {key + "\\Programmable", "", std::nullopt},
        {key + "\\InprocServer32", "", libraryPath},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\TypeLib", "", guidToString(LIBID_BKREGEDITLib)},
    };
}

std::string ownPath()
{
    return tidewire::com::libraryPathContaining(reinterpret_cast<const void*>(&registerServer));
}

}  // namespace

HRESULT registerServer()
{
    const std::string path = ownPath();
    if (path.empty())
        return SELFREG_E_CLASS;
    // A stale tree (another path, a Programmable key) never survives a new registration.
    if (const HRESULT hr = tidewire::com::removeRegistryTree(HKEY_CLASSES_ROOT, classKey()); FAILED(hr))
        return hr;
    if (const HRESULT hr = tidewire::com::writeRegistryEntries(HKEY_CLASSES_ROOT, classEntries(path)); FAILED(hr))
        return hr;
    return tidewire::com::registerTypeLibrary(typeLibrary(path));
}

HRESULT unregisterServer()
{
    tidewire::com::removeRegistryTree(HKEY_CLASSES_ROOT, kProgId);
    tidewire::com::removeRegistryTree(HKEY_CLASSES_ROOT, kVersionIndependentProgId);
    tidewire::com::removeRegistryTree(HKEY_CLASSES_ROOT, classKey());
    tidewire::com::unregisterTypeLibrary(typeLibrary(ownPath()));
    return S_OK;
}

}  // namespace bkregedit
