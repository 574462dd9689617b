// libsocketctrl.so's entry points: the class object, unloading, and self-registration of the class,
// its ProgID and its type library keys.
#include "components/socket/servermodule.h"
#include "components/socket/socketcontrol.h"

#include "platform/com/library.h"
#include "platform/com/registration.h"

#include <atomic>

namespace tidewire::socketctrl {

namespace {

// Live objects and server locks of this library (the one count DllCanUnloadNow needs).
std::atomic<long>& moduleCount()
{
    static std::atomic<long> count {0};
    return count;
}

class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* control = new (std::nothrow) SocketControl();
        if (!control)
            return E_OUTOFMEMORY;
        HRESULT hr = control->QueryInterface(riid, object);
        control->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        ServerModule::lock(lock != FALSE);
        return S_OK;
    }
    ClassFactory() { ServerModule::objectCreated(); }

private:
    ~ClassFactory() { ServerModule::objectDestroyed(); }
    std::atomic<ULONG> m_refs {1};
};

std::string clsidKey() { return "CLSID\\" + com::guidToString(CLSID_SocketCtrl); }

com::TypeLibraryRegistration typeLibrary()
{
    std::string path = com::libraryPathContaining(reinterpret_cast<const void*>(&moduleCount));
    return {LIBID_Socket, "1.0", "Distinct Socket Control", path,
            {{DIID_DSocket, "_DSocket"}, {DIID_DSocketEvents, "_DSocketEvents"}}};
}

}  // namespace

void ServerModule::objectCreated() { ++moduleCount(); }
void ServerModule::objectDestroyed() { --moduleCount(); }
void ServerModule::lock(bool on) { on ? ++moduleCount() : --moduleCount(); }
bool ServerModule::canUnload() { return moduleCount() == 0; }

}  // namespace tidewire::socketctrl

using namespace tidewire;
using namespace tidewire::socketctrl;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_SocketCtrl)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return ServerModule::canUnload() ? S_OK : S_FALSE;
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
