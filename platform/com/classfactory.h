// What every in-process server needs once: the counts of its live objects and server locks that
// DllCanUnloadNow answers from, a class factory, and the bodies of DllGetClassObject and
// DllCanUnloadNow (inprocserver.cpp makes the entry points from them).
//
// The counts are header-only on purpose: every component library holds its own copy, hidden in
// it, because tidewire_com_server() builds it with hidden visibility. A copy the library exported
// would be bound to the first loaded library's, and two components would share one count.
#pragma once

#include "platform/com/object.h"

#include <atomic>
#include <new>

namespace tidewire::com {

// The live objects (factories included) and server locks of the library this is built into.
class LibraryCounts {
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

// The function that makes an object of the served class and asks it for riid.
using CreateFunction = HRESULT (*)(REFIID riid, void** object);

// Makes objects through `create`. A factory counts as a live object itself, so a caller holding
// one keeps the library loaded.
class ClassFactory final : public Object<ClassFactory, IClassFactory> {
public:
    using Module = LibraryCounts;

    explicit ClassFactory(CreateFunction create) noexcept : m_create(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create(riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        LibraryCounts::lock(lock != FALSE);
        return S_OK;
    }

private:
    friend Object;
    ~ClassFactory() = default;

    CreateFunction m_create;
};

// DllGetClassObject of a library serving the one class `served`, made by `create`.
inline HRESULT getClassObject(REFCLSID served, CreateFunction create, REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != served)
        return CLASS_E_CLASSNOTAVAILABLE;
    return handOut(new (std::nothrow) ClassFactory(create), riid, object);
}

// DllCanUnloadNow of the library this is built into.
inline HRESULT canUnloadNow()
{
    return LibraryCounts::canUnload() ? S_OK : S_FALSE;
}

// Makes a `T` (built with one reference) and asks it for riid: the CreateFunction of a class whose
// construction cannot fail otherwise.
template <typename T>
HRESULT createObject(REFIID riid, void** object)
{
    return handOut(new (std::nothrow) T(), riid, object);
}

}  // namespace tidewire::com
