// libvt220.so's entry points: the class object, unloading, and self-registration of the class,
// its ProgID and its type library keys.
#include "components/vt220/servermodule.h"
#include "components/vt220/vt220control.h"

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

using namespace tidewire;
using namespace tidewire::vt220;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return com::getClassObject<ServerTag, com::createObject<VT220Control>>(CLSID_VT220Ctrl, clsid, riid, object);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return com::canUnloadNow<ServerTag>();
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return com::registerControl(registration());
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return com::unregisterControl(registration());
}

}  // extern "C"
