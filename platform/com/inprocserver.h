// What an in-process server library serves: one class, how to make it, how to register it. Each
// component defines servedClass() once; inprocserver.cpp, which tidewire_com_server() compiles
// into every component library, makes the library's four entry points from it.
#pragma once

#include "platform/com/classfactory.h"
#include "platform/com/registration.h"

namespace tidewire::com {

struct ServedClass {
    CLSID classId;
    CreateFunction create;  // makes an object and asks it for riid
    HRESULT (*registerServer)();
    HRESULT (*unregisterServer)();
};

// The component's own description (defined in the component).
const ServedClass& servedClass();

// The description of a hosted control: a `Control` made by createObject, registered (and
// unregistered) as `registration()` says.
template <class Control, ControlRegistration (*registration)()>
ServedClass servedControl(REFCLSID clsid)
{
    return {clsid, createObject<Control>, [] { return registerControl(registration()); },
            [] { return unregisterControl(registration()); }};
}

}  // namespace tidewire::com
