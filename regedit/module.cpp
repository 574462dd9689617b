// libBKRegEdit.so as an in-process server: the class it serves, how it makes one and registers.
#include "regedit/module.h"

#include "platform/com/inprocserver.h"
#include "regedit/bkregedit.h"
#include "regedit/registry_editor.h"

const tidewire::com::ServedClass& tidewire::com::servedClass()
{
    static const ServedClass served {CLSID_BKRegistryEditor, bkregedit::BKRegistryEditor::create,
                                     bkregedit::registerServer, bkregedit::unregisterServer};
    return served;
}
