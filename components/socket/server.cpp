// libsocketctrl.so as an in-process server: the class it serves and the self-registration of the
// class, its ProgID and its type library keys.
#include "components/socket/servermodule.h"
#include "components/socket/socketcontrol.h"

#include "platform/com/inprocserver.h"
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

const tidewire::com::ServedClass& tidewire::com::servedClass()
{
    using namespace tidewire::socketctrl;
    static const ServedClass served = servedControl<SocketControl, registration>(CLSID_SocketCtrl);
    return served;
}
