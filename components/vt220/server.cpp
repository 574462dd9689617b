// libvt220.so as an in-process server: the class it serves and the self-registration of the
// class, its ProgID and its type library keys.
#include "components/vt220/servermodule.h"
#include "components/vt220/vt220control.h"

#include "platform/com/inprocserver.h"
#include "platform/com/library.h"
#include "platform/com/registration.h"

namespace tidewire::vt220 {
namespace {

com::ControlRegistration registration()
{
    const std::string path = com::libraryPathContaining(reinterpret_cast<const void*>(&registration));
    return {CLSID_VT220Ctrl, kProgId, "VT220 Control",
            {LIBID_VT220, "1.0", "Distinct VT220 Control", path,
             {{DIID_DVT220, "_DVT220"}, {DIID_DVT220Events, "_DVT220Events"}}}};
}

}  // namespace
}  // namespace tidewire::vt220

const tidewire::com::ServedClass& tidewire::com::servedClass()
{
    using namespace tidewire::vt220;
    static const ServedClass served = servedControl<VT220Control, registration>(CLSID_VT220Ctrl);
    return served;
}
