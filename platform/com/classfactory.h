// What every in-process server needs once: the counts of its live objects and server locks that
// DllCanUnloadNow answers from, a class factory, and the body of DllGetClassObject.
//
// Each component instantiates these with a tag type of its own (an empty struct in its own
// namespace). The tag makes every instantiation's symbols the component's own, so two loaded
// components never share a count: without it, the dynamic loader would bind the second library's
// copy of a template's static counter to the first one's.
#pragma once

#include "platform/com/interfaces.h"

#include <atomic>
#include <new>

namespace tidewire::com {

// The live objects (factories included) and server locks of the library tagged `Module`.
template <typename Module>
class ModuleCounts {
public:
    static void objectCreated() noexcept { ++objects(); }
    static void objectDestroyed() noexcept { --objects(); }
    static void lock(bool on) noexcept { on ? ++locks() : --locks(); }
    static bool canUnload() noexcept { return objects() == 0 && locks() == 0; }

private:
    static std::atomic<long>& objects() noexcept
    {
        static std::atomic<long> count {0};
        return count;
    }
    static std::atomic<long>& locks() noexcept
    {
        static std::atomic<long> count {0};
        return count;
    }
};

// Makes objects through `create` (which makes one and asks it for riid). A factory counts as a
// live object itself, so a caller holding one keeps the library loaded.
template <typename Module, HRESULT (*create)(REFIID riid, void** object)>
class ClassFactory final : public IClassFactory {
public:
    ClassFactory() noexcept { ModuleCounts<Module>::objectCreated(); }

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
        return create(riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        ModuleCounts<Module>::lock(lock != FALSE);
        return S_OK;
    }

private:
    ~ClassFactory() { ModuleCounts<Module>::objectDestroyed(); }
    std::atomic<ULONG> m_references {1};
};

// DllGetClassObject of a library serving the one class `served`.
template <typename Module, HRESULT (*create)(REFIID riid, void** object)>
HRESULT getClassObject(REFCLSID served, REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != served)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory<Module, create>();
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

// DllCanUnloadNow of the library tagged `Module`.
template <typename Module>
HRESULT canUnloadNow()
{
    return ModuleCounts<Module>::canUnload() ? S_OK : S_FALSE;
}

// Makes an `Object` (built with one reference) and asks it for riid: the `create` of a class
// whose construction cannot fail otherwise.
template <typename Object>
HRESULT createObject(REFIID riid, void** object)
{
    auto* made = new (std::nothrow) Object();
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
}

}  // namespace tidewire::com
