// libvt220.so's entry points: the class object, unloading, and self-registration of the class,
// its ProgID and its type library keys.
#include "components/vt220/servermodule.h"
#include "components/vt220/vt220control.h"

#include "platform/com/library.h"
#include "platform/com/registration.h"

#include <atomic>

namespace tidewire::vt220 {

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
        auto* control = new (std::nothrow) VT220Control();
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

std::string clsidKey() { return "CLSID\\" + com::guidToString(CLSID_VT220Ctrl); }

com::TypeLibraryRegistration typeLibrary()
{
    std::string path = com::libraryPathContaining(reinterpret_cast<const void*>(&moduleCount));
    return {LIBID_VT220, "1.0", "Distinct VT220 Control", path,
            {{DIID_DVT220, "_DVT220"}, {DIID_DVT220Events, "_DVT220Events"}}};
}

}  // namespace

void ServerModule::objectCreated() { ++moduleCount(); }
void ServerModule::objectDestroyed() { --moduleCount(); }
void ServerModule::lock(bool on) { on ? ++moduleCount() : --moduleCount(); }
bool ServerModule::canUnload() { return moduleCount() == 0; }

}  // namespace tidewire::vt220

using namespace tidewire;
using namespace tidewire::vt220;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_VT220Ctrl)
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
