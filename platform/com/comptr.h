// ComPtr<T>: one counted reference to an interface, released when the holder goes. Copies add a
// reference; moves hand it over. put() gives the address an [out] interface parameter fills.
#pragma once

#include "platform/com/interfaces.h"

#include <utility>

namespace tidewire::com {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to p (the caller keeps its own).
    explicit ComPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    // Takes over a reference the caller already owns.
    static ComPtr adopt(T* p) { ComPtr c; c.m_p = p; return c; }
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(other.detach()) {}
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** put() { reset(); return &m_p; }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    T* detach() { T* p = m_p; m_p = nullptr; return p; }
    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }

    // Asks the object for another interface.
    template <class U>
    HRESULT queryInterface(REFIID iid, ComPtr<U>& out) const
    {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(iid, out.putVoid());
    }

private:
    T* m_p = nullptr;
};

}  // namespace tidewire::com
