// libsocketctrl.so's entry points: the class object, unloading, and self-registration of the class,
// its ProgID and its type library keys.
#include "components/socket/servermodule.h"
#include "components/socket/socketcontrol.h"

#include "platform/com/library.h"
#include "platform/com/registration.h"

namespace tidewire::socketctrl {

namespace {

std::string clsidKey() { return "CLSID\\" + com::guidToString(CLSID_SocketCtrl); }

com::TypeLibraryRegistration typeLibrary()
{
    std::string path = com::libraryPathContaining(reinterpret_cast<const void*>(&clsidKey));
    return {LIBID_Socket, "1.0", "Distinct Socket Control", path,
            {{DIID_DSocket, "_DSocket"}, {DIID_DSocketEvents, "_DSocketEvents"}}};
}

}  // namespace

}  // namespace tidewire::socketctrl

using namespace tidewire;
using namespace tidewire::socketctrl;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return com::getClassObject<ServerTag, com::createObject<SocketControl>>(CLSID_SocketCtrl, clsid, riid, object);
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
    const std::string clsid = com::guidToString(CLSID_SocketCtrl);
    const std::string key = clsidKey();
    HRESULT hr = com::writeRegistryEntries(HKEY_CLASSES_ROOT, {
        {key, "", "Socket Control"},
        {key + "\\InprocServer32", "", library.libraryPath},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\ProgID", "", kProgId},
        {key + "\\Control", "", std::nullopt},
        {key + "\\TypeLib", "", com::guidToString(LIBID_Socket)},
        {key + "\\Version", "", "1.0"},
        {kProgId, "", "Socket Control"},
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
