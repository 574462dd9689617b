// The two entry points that hand out the class factory and answer whether the library may go.
#include "regedit/module.h"

#include "regedit/bkregedit.h"
#include "regedit/registry_editor.h"

using tidewire::com::canUnloadNow;
using tidewire::com::getClassObject;

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return getClassObject<bkregedit::ModuleTag, bkregedit::BKRegistryEditor::create>(
        CLSID_BKRegistryEditor, clsid, riid, object);
}

extern "C" HRESULT DllCanUnloadNow()
{
    return canUnloadNow<bkregedit::ModuleTag>();
}
