// A minimal in-process server made with the component kit, built twice (as two libraries) so a
// test can load both and see that each keeps its counts.
#include "platform/com/inprocserver.h"

namespace {

class Counted final : public tidewire::com::Object<Counted, IUnknown> {
public:
    using Module = tidewire::com::LibraryCounts;

private:
    friend Object;
    ~Counted() = default;
};

// The class both test libraries serve.
constexpr CLSID kClsid {0x5A1E0C39, 0x2B7D, 0x4F60, {0x9E, 0x11, 0x42, 0x6C, 0x80, 0x3D, 0xA7, 0x15}};

HRESULT notRegistrable() { return E_NOTIMPL; }

}  // namespace

const tidewire::com::ServedClass& tidewire::com::servedClass()
{
    static const ServedClass served {kClsid, createObject<Counted>, notRegistrable, notRegistrable};
    return served;
}
