// BKRegistryEditor: the creatable object of the component. It holds the maker's key
// HKEY_LOCAL_MACHINE\Software\Brackenford Software Inc. open for its whole life and reads, writes
// and deletes entries below it; every registry failure of a method is E_FAIL. Apartment-threaded:
// used on the thread that made it, so the methods take no locks.
#pragma once

#include "platform/com/classfactory.h"
#include "platform/com/dispatch_table.h"
#include "platform/registry/regkey.h"
#include "regedit/bkregedit.h"

namespace bkregedit {

class BKRegistryEditor final
    : public tidewire::com::Object<BKRegistryEditor, tidewire::com::DispatchFromTable<IBKRegistryEditor, BKRegistryEditor>> {
public:
    using Module = tidewire::com::LibraryCounts;

    // Makes an object and asks it for riid. When the maker's key can be neither opened nor
    // created the object is not made and the registry's error comes back as an HRESULT.
    static HRESULT create(REFIID riid, void** object);
    static const tidewire::com::DispatchTable& dispatchTable();

    HRESULT DeleteFromRegistry(BSTR bstrPath, BSTR bstrSubKeyToDelete) override;
    HRESULT GetRegistryValue(BSTR bstrPath, BSTR bstrValueName, LONG* lType, LONG* lSize,
                             BSTR* bstrReturnValue) override;
    HRESULT AddDwordToRegistry(BSTR bstrPath, BSTR bstrValueName, LONG lValue) override;
    HRESULT AddStringToRegistry(BSTR bstrPath, BSTR bstrValueName, BSTR bstrValue) override;

private:
    friend Object;
    explicit BKRegistryEditor(tidewire::RegKey baseKey);
    ~BKRegistryEditor() = default;
    // Opens (creating when asked) base key\path with full access.
    LONG openBelowBase(BSTR path, bool create, tidewire::RegKey& key) const;
    HRESULT setValue(BSTR path, BSTR valueName, DWORD type, const BYTE* data, DWORD size) const;

    tidewire::RegKey m_baseKey;
};

}  // namespace bkregedit
