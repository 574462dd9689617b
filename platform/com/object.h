// Object<Derived, Interfaces...>: reference counting and QueryInterface of a component object,
// written once. Derived implements the interfaces' own methods; Object gives all of them the one
// count and the one IUnknown (the first interface's). The IIDs each interface answers to besides
// IUnknown's come from `isInterface(const Interface*, REFIID)`, declared beside the interface (for
// a class built on an interface, the overload of its most derived base that has one). An object
// starts with one reference, its maker's. The interfaces' slots stay as they are: Object adds no
// virtual function and no virtual destructor.
//
// Derived names the counts it is kept in as `Module`: `LibraryCounts` (classfactory.h) for an
// object of a component library, void for an object no library answers DllCanUnloadNow for. The
// count covers the object's whole life, from before Derived's members are built until after they
// are gone. Derived keeps its destructor private and makes Object a friend.
#pragma once

#include "platform/com/interfaces.h"

#include <atomic>
#include <tuple>
#include <type_traits>

namespace tidewire::com {

template <class Derived, class... Interfaces>
class Object : public Interfaces... {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = riid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<First*>(this)) : find<Interfaces...>(riid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

protected:
    Object() noexcept
    {
        if constexpr (counted())
            Derived::Module::objectCreated();
    }
    ~Object()
    {
        if constexpr (counted())
            Derived::Module::objectDestroyed();
    }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    static constexpr bool counted() { return !std::is_void_v<typename Derived::Module>; }

    template <class Interface, class... Rest>
    void* find(REFIID riid)
    {
        if constexpr (!std::is_same_v<Interface, IUnknown>)
            if (isInterface(static_cast<const Interface*>(this), riid))
                return static_cast<Interface*>(this);
        if constexpr (sizeof...(Rest) > 0)
            return find<Rest...>(riid);
        else
            return nullptr;
    }

    std::atomic<ULONG> m_references {1};
};

// Hands a newly made object (one reference, the maker's) out as riid; the maker's reference goes,
// and with it the object when it lacks riid. E_OUTOFMEMORY for a null `made`.
template <class T>
HRESULT handOut(T* made, REFIID riid, void** object)
{
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
}

}  // namespace tidewire::com
