// A minimal in-process server made from the class-factory templates, built twice (as two
// libraries with tags of their own) so a test can load both and see that each keeps its counts.
#include "platform/com/classfactory.h"

#include <atomic>

namespace TIDEWIRE_TEST_SERVER {

struct Tag {};
using Module = tidewire::com::ModuleCounts<Tag>;

class Counted final : public IUnknown {
public:
    Counted() { Module::objectCreated(); }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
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
            delete this;
        return left;
    }

private:
    ~Counted() { Module::objectDestroyed(); }
    std::atomic<ULONG> m_references {1};
};

// The class both test libraries serve.
constexpr CLSID kClsid {0x5A1E0C39, 0x2B7D, 0x4F60, {0x9E, 0x11, 0x42, 0x6C, 0x80, 0x3D, 0xA7, 0x15}};

}  // namespace TIDEWIRE_TEST_SERVER

using namespace TIDEWIRE_TEST_SERVER;

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return tidewire::com::getClassObject<Tag, tidewire::com::createObject<Counted>>(kClsid, clsid, riid, object);
}

extern "C" HRESULT DllCanUnloadNow()
{
    return tidewire::com::canUnloadNow<Tag>();
}
