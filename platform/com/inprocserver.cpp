// The four entry points of an in-process server library, the only symbols it exports (see
// inprocserver.map): compiled into every component library by tidewire_com_server().
#include "platform/com/inprocserver.h"

using tidewire::com::servedClass;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return tidewire::com::getClassObject(servedClass().classId, servedClass().create, clsid, riid, object);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return tidewire::com::canUnloadNow();
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return servedClass().registerServer();
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return servedClass().unregisterServer();
}

}  // extern "C"
