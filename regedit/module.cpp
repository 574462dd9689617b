// Module counts, the class factory and the two entry points that hand it out and ask about
// unloading.
#include "regedit/module.h"

#include "regedit/bkregedit.h"
#include "regedit/registry_editor.h"

#include <atomic>
#include <new>

namespace bkregedit {
namespace {

struct Counts {
    std::atomic<long> objects {0};
    std::atomic<long> locks {0};
};

Counts& counts()
{
    static Counts moduleCounts;
    return moduleCounts;
}

// Makes BKRegistryEditor objects. Each factory is an object of its own, so a caller holding one
// keeps the library loaded.
class ClassFactory final : public IClassFactory {
public:
    ClassFactory() { objectCreated(); }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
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
        return BKRegistryEditor::create(riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            serverLocked();
        else
            serverUnlocked();
        return S_OK;
    }

private:
    ~ClassFactory() { objectDestroyed(); }
    std::atomic<ULONG> m_references {1};
};

}  // namespace

void objectCreated() { ++counts().objects; }
void objectDestroyed() { --counts().objects; }
void serverLocked() { ++counts().locks; }
void serverUnlocked() { --counts().locks; }
bool libraryInUse() { return counts().objects > 0 || counts().locks > 0; }

}  // namespace bkregedit

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(clsid == CLSID_BKRegistryEditor))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) bkregedit::ClassFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

extern "C" HRESULT DllCanUnloadNow()
{
    return bkregedit::libraryInUse() ? S_FALSE : S_OK;
}
