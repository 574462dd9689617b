// Self-registration helpers for in-process servers: writing and removing keys and text values
// under HKEY_CLASSES_ROOT, and the type library keys (TypeLib\{libid}\<version> and the
// Interface\{iid} keys of its interfaces). Results are HRESULTs of the registry's error codes.
#pragma once

#include "platform/com/guid.h"
#include "platform/registry/registry.h"

#include <optional>
#include <string>
#include <vector>

namespace tidewire::com {

// One key below a root, with an optional text value; valueName "" is the unnamed value.
struct RegistryEntry {
    std::string key;
    std::string valueName;
    std::optional<std::string> text;  // nullopt: the key only
};

// Creates each key (and its parents) and sets its value; stops at and returns the first failure.
HRESULT writeRegistryEntries(HKEY root, const std::vector<RegistryEntry>& entries);
// Removes the key with everything below it; a key that is not there is S_OK.
HRESULT removeRegistryTree(HKEY root, const std::string& key);

struct TypeLibraryInterface {
    IID iid;
    std::string name;
};

struct TypeLibraryRegistration {
    GUID libid;
    std::string version;       // "1.0"
    std::string helpString;    // the library's help string, the version key's unnamed value
    std::string libraryPath;   // the file holding the type library (the component itself)
    std::vector<TypeLibraryInterface> interfaces;  // dual interfaces, marshalled by automation
};

// Writes TypeLib\{libid}\<version> (help string; 0\linux64 = path; FLAGS = "0"; HELPDIR = the
// path's folder) and for each interface Interface\{iid} (its name; ProxyStubClsid and
// ProxyStubClsid32 = the automation marshaller; TypeLib = {libid} with Version = <version>).
HRESULT registerTypeLibrary(const TypeLibraryRegistration& library);
// Removes those keys, and TypeLib\{libid} when no other version is left in it.
HRESULT unregisterTypeLibrary(const TypeLibraryRegistration& library);

// A hosted control: its class, its ProgID and its type library (whose libraryPath is the
// control's own file, and the class's InprocServer32).
struct ControlRegistration {
    CLSID clsid;
    std::string progId;
    std::string name;  // "VT220 Control": the class's and the ProgID's unnamed value
    TypeLibraryRegistration library;
};

// Writes CLSID\{clsid} (name; InprocServer32 = the library, apartment threaded; ProgID; Control;
// TypeLib; Version), <progId> with its CLSID, then the type library. SELFREG_E_CLASS when the
// class keys fail (or the library has no path), SELFREG_E_TYPELIB when the type library does.
HRESULT registerControl(const ControlRegistration& control);
// Removes what registerControl wrote, with the same results.
HRESULT unregisterControl(const ControlRegistration& control);

}  // namespace tidewire::com
