// libvt220.so's entry points: the class object, unloading, and self-registration of the class,
// its ProgID and its type library keys.
#include "components/vt220/servermodule.h"
#include "components/vt220/vt220control.h"

#include "platform/com/library.h"
#include "platform/com/registration.h"

namespace tidewire::vt220 {

namespace {

std::string clsidKey() { return "CLSID\\" + com::guidToString(CLSID_VT220Ctrl); }

com::TypeLibraryRegistration typeLibrary()
{
    std::string path = com::libraryPathContaining(reinterpret_cast<const void*>(&clsidKey));
    return {LIBID_VT220, "1.0", "Distinct VT220 Control", path,
            {{DIID_DVT220, "_DVT220"}, {DIID_DVT220Events, "_DVT220Events"}}};
}

}  // namespace

}  // namespace tidewire::vt220

using namespace tidewire;
using namespace tidewire::vt220;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return com::getClassObject<ServerTag, com::createObject<VT220Control>>(CLSID_VT220Ctrl, clsid, riid, object);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return com::canUnloadNow<ServerTag>();
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    com::TypeLibraryRegistration library = typeLibrary();
    if (library.libraryPath.empty())
        return SELFREG_E_CLASS;
    const std::string clsid = com::guidToString(CLSID_VT220Ctrl);
    const std::string key = clsidKey();
    HRESULT hr = com::writeRegistryEntries(HKEY_CLASSES_ROOT, {
        {key, "", "VT220 Control"},
        {key + "\\InprocServer32", "", library.libraryPath},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\ProgID", "", kProgId},
        {key + "\\Control", "", std::nullopt},
        {key + "\\TypeLib", "", com::guidToString(LIBID_VT220)},
        {key + "\\Version", "", "1.0"},
        {kProgId, "", "VT220 Control"},
        {std::string(kProgId) + "\\CLSID", "", clsid},
    });
    if (FAILED(hr))
        return SELFREG_E_CLASS;
    return SUCCEEDED(com::registerTypeLibrary(library)) ? S_OK : SELFREG_E_TYPELIB;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    HRESULT classResult = com::removeRegistryTree(HKEY_CLASSES_ROOT, clsidKey());
    HRESULT progResult = com::removeRegistryTree(HKEY_CLASSES_ROOT, kProgId);
    HRESULT libResult = com::unregisterTypeLibrary(typeLibrary());
    if (FAILED(classResult) || FAILED(progResult))
        return SELFREG_E_CLASS;
    return SUCCEEDED(libResult) ? S_OK : SELFREG_E_TYPELIB;
}

}  // extern "C"
