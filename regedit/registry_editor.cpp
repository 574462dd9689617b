// The registry editor object: construction over the maker's key, the four methods, and the
// dispatch table that serves them by DISPID and by name.
#include "regedit/registry_editor.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace bkregedit {
namespace {

using tidewire::RegKey;
using tidewire::com::ansiTextFromBstr;

constexpr const char* kMakerKey = "Software\\Brackenford Software Inc.";
// The class string of every key the object creates.
constexpr const char* kKeyClass = "Brackenford Software Inc.";
constexpr DWORD kValueBufferSize = 2048;

// The BSTR in the ANSI code page with one leading backslash dropped: the registry refuses paths
// that start with one.
std::string pathText(BSTR path)
{
    std::string text = ansiTextFromBstr(path);
    if (!text.empty() && text[0] == '\\')
        text.erase(0, 1);
    return text;
}

HRESULT replyText(const std::string& text, BSTR* out)
{
    *out = tidewire::com::bstrFromAnsi(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT BKRegistryEditor::create(REFIID riid, void** object)
{
    RegKey base;
    if (base.open(HKEY_LOCAL_MACHINE, kMakerKey) != ERROR_SUCCESS) {
        const LONG error = base.create(HKEY_LOCAL_MACHINE, kMakerKey, kKeyClass);
        if (error != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(error);
    }
    return tidewire::com::handOut(new (std::nothrow) BKRegistryEditor(std::move(base)), riid, object);
}

BKRegistryEditor::BKRegistryEditor(RegKey baseKey) : m_baseKey(std::move(baseKey)) {}

LONG BKRegistryEditor::openBelowBase(BSTR path, bool create, RegKey& key) const
{
    const std::string subKey = pathText(path);
    return create ? key.create(m_baseKey.get(), subKey.c_str(), kKeyClass)
                  : key.open(m_baseKey.get(), subKey.c_str());
}

HRESULT BKRegistryEditor::DeleteFromRegistry(BSTR bstrPath, BSTR bstrSubKeyToDelete)
{
    RegKey key;
    if (openBelowBase(bstrPath, false, key) != ERROR_SUCCESS)
        return E_FAIL;
    return RegDeleteKeyA(key.get(), pathText(bstrSubKeyToDelete).c_str()) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT BKRegistryEditor::GetRegistryValue(BSTR bstrPath, BSTR bstrValueName, LONG* lType,
                                           LONG* lSize, BSTR* bstrReturnValue)
{
    if (!lType || !lSize || !bstrReturnValue)
        return E_POINTER;
    RegKey key;
    if (openBelowBase(bstrPath, false, key) != ERROR_SUCCESS)
        return E_FAIL;
    BYTE data[kValueBufferSize] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof data;
    // A value over the buffer's size fails here (ERROR_MORE_DATA) like any other read failure.
    if (RegQueryValueExA(key.get(), ansiTextFromBstr(bstrValueName).c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS)
        return E_FAIL;
    *lType = static_cast<LONG>(type);
    if (type == REG_SZ) {
        *lSize = static_cast<LONG>(size);
        // Stored strings need not end in a NUL: stop at the first one or at the data's end.
        const char* text = reinterpret_cast<const char*>(data);
        return replyText(std::string(text, strnlen(text, size)), bstrReturnValue);
    }
    if (type == REG_DWORD) {
        *lSize = 4;
        const std::int32_t value = static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24);
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        return replyText(text, bstrReturnValue);
    }
    *lSize = static_cast<LONG>(size);
    *bstrReturnValue = nullptr;
    return S_OK;
}

HRESULT BKRegistryEditor::setValue(BSTR path, BSTR valueName, DWORD type, const BYTE* data, DWORD size) const
{
    RegKey key;
    if (openBelowBase(path, true, key) != ERROR_SUCCESS)
        return E_FAIL;
    const LONG error = RegSetValueExA(key.get(), ansiTextFromBstr(valueName).c_str(), 0, type, data, size);
    return error == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT BKRegistryEditor::AddDwordToRegistry(BSTR bstrPath, BSTR bstrValueName, LONG lValue)
{
    const auto bits = static_cast<std::uint32_t>(lValue);
    const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                          static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
    return setValue(bstrPath, bstrValueName, REG_DWORD, data, sizeof data);
}

HRESULT BKRegistryEditor::AddStringToRegistry(BSTR bstrPath, BSTR bstrValueName, BSTR bstrValue)
{
    const std::string text = ansiTextFromBstr(bstrValue);
    // The length of the text, without a terminating NUL.
    return setValue(bstrPath, bstrValueName, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                    static_cast<DWORD>(text.size()));
}

const tidewire::com::DispatchTable& BKRegistryEditor::dispatchTable()
{
    using tidewire::com::DispatchCall;
    static const tidewire::com::DispatchTable table {
        {"DeleteFromRegistry", DISPID_DeleteFromRegistry, DISPATCH_METHOD, VT_EMPTY,
         {{"bstrPath", VT_BSTR}, {"bstrSubKeyToDelete", VT_BSTR}},
         [](void* self, DispatchCall& call) {
             return static_cast<BKRegistryEditor*>(self)->DeleteFromRegistry(call.bstrArg(0), call.bstrArg(1));
         }},
        {"GetRegistryValue", DISPID_GetRegistryValue, DISPATCH_METHOD, VT_EMPTY,
         {{"bstrPath", VT_BSTR}, {"bstrValueName", VT_BSTR}, {"lType", VT_BYREF | VT_I4},
          {"lSize", VT_BYREF | VT_I4}, {"bstrReturnValue", VT_BYREF | VT_BSTR}},
         [](void* self, DispatchCall& call) {
             return static_cast<BKRegistryEditor*>(self)->GetRegistryValue(
                 call.bstrArg(0), call.bstrArg(1), call.i4Out(2), call.i4Out(3), call.bstrOut(4));
         }},
        {"AddDwordToRegistry", DISPID_AddDwordToRegistry, DISPATCH_METHOD, VT_EMPTY,
         {{"bstrPath", VT_BSTR}, {"bstrValueName", VT_BSTR}, {"lValue", VT_I4}},
         [](void* self, DispatchCall& call) {
             return static_cast<BKRegistryEditor*>(self)->AddDwordToRegistry(call.bstrArg(0), call.bstrArg(1), call.i4Arg(2));
         }},
        {"AddStringToRegistry", DISPID_AddStringToRegistry, DISPATCH_METHOD, VT_EMPTY,
         {{"bstrPath", VT_BSTR}, {"bstrValueName", VT_BSTR}, {"bstrValue", VT_BSTR}},
         [](void* self, DispatchCall& call) {
             return static_cast<BKRegistryEditor*>(self)->AddStringToRegistry(call.bstrArg(0), call.bstrArg(1), call.bstrArg(2));
         }},
    };
    return table;
}

}  // namespace bkregedit
