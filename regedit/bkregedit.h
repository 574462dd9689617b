// The registry editor component's interface as its users see it: IBKRegistryEditor (a dual
// interface; the methods follow IDispatch's slots in this order, DISPIDs 1 to 4), and the
// identifiers of the class, the interface and the type library. Registry paths are relative to
// HKEY_LOCAL_MACHINE\Software\Brackenford Software Inc.; strings passed in stay the caller's,
// strings returned become the caller's.
#pragma once

#include "platform/com/interfaces.h"

// {D52E0703-7E07-11D2-BD45-006067324544}
inline constexpr GUID LIBID_BKREGEDITLib {0xD52E0703, 0x7E07, 0x11D2, {0xBD, 0x45, 0x00, 0x60, 0x67, 0x32, 0x45, 0x44}};
// {D52E0710-7E07-11D2-BD45-006067324544}
inline constexpr IID IID_IBKRegistryEditor {0xD52E0710, 0x7E07, 0x11D2, {0xBD, 0x45, 0x00, 0x60, 0x67, 0x32, 0x45, 0x44}};
// {D52E0711-7E07-11D2-BD45-006067324544}
inline constexpr CLSID CLSID_BKRegistryEditor {0xD52E0711, 0x7E07, 0x11D2, {0xBD, 0x45, 0x00, 0x60, 0x67, 0x32, 0x45, 0x44}};

enum BKRegistryEditorDispid : DISPID {
    DISPID_DeleteFromRegistry = 1,
    DISPID_GetRegistryValue = 2,
    DISPID_AddDwordToRegistry = 3,
    DISPID_AddStringToRegistry = 4,
};

struct IBKRegistryEditor : IDispatch {
    // Deletes the single key bstrSubKeyToDelete (it must have no subkeys) below bstrPath.
    virtual HRESULT DeleteFromRegistry(BSTR bstrPath, BSTR bstrSubKeyToDelete) = 0;
    // Reads a value (null or empty name: the unnamed one) of at most 2048 bytes: its type, its
    // size, and its text for REG_SZ and REG_DWORD (decimal), a null string for other types.
    virtual HRESULT GetRegistryValue(BSTR bstrPath, BSTR bstrValueName, LONG* lType, LONG* lSize,
                                     BSTR* bstrReturnValue) = 0;
    // Writes a REG_DWORD value, creating the key and its parents when missing.
    virtual HRESULT AddDwordToRegistry(BSTR bstrPath, BSTR bstrValueName, LONG lValue) = 0;
    // Writes a REG_SZ value (its length without a NUL), creating the key and its parents.
    virtual HRESULT AddStringToRegistry(BSTR bstrPath, BSTR bstrValueName, BSTR bstrValue) = 0;

protected:
    ~IBKRegistryEditor() = default;
};
constexpr bool isInterface(const IBKRegistryEditor*, REFIID riid)
{
    return riid == IID_IBKRegistryEditor || riid == IID_IDispatch;
}
