// libsocketctrl.so's entry points: the class object, unloading, and self-registration of the class,
// its ProgID and its type library keys.
#include "components/socket/servermodule.h"
#include "components/socket/socketcontrol.h"

#include "platform/com/library.h"
#include "platform/com/registration.h"

namespace tidewire::socketctrl {

namespace {

com::ControlRegistration registration()
{
    const std::string path = com::libraryPathContaining(reinterpret_cast<const void*>(&registration));
    return {CLSID_SocketCtrl, kProgId, "Socket Control",
            {LIBID_Socket, "1.0", "Distinct Socket Control", path,
             {{DIID_DSocket, "_DSocket"}, {DIID_DSocketEvents, "_DSocketEvents"}}}};
}

}  // namespace

}  // namespace tidewire::socketctrl

using namespace tidewire;
using namespace tidewire::socketctrl;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return com::getClassObject<ServerTag, com::createObject<SocketControl>>(CLSID_SocketCtrl, clsid, riid, object);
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
