// Settings access through a fresh BKRegistryEditor per operation.
#include "client/settings.h"

#include "platform/com/comptr.h"
#include "platform/com/errortext.h"
#include "platform/com/runtime.h"
#include "regedit/bkregedit.h"

namespace {

using tidewire::com::BStr;
using tidewire::com::ComPtr;

// In-process server, in-process handler or local server.
constexpr DWORD kEditorContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

HRESULT createEditor(ComPtr<IBKRegistryEditor>& editor)
{
    return CoCreateInstance(CLSID_BKRegistryEditor, nullptr, kEditorContext, IID_IBKRegistryEditor,
                            editor.putVoid());
}

void check(HRESULT result)
{
    if (FAILED(result))
        throw ComError(result);
}

}  // namespace

const ClientSettingNames& clientSettingNames()
{
    static const ClientSettingNames names;
    return names;
}

ComError::ComError(HRESULT code) : std::runtime_error(tidewire::com::comErrorText(code)), m_code(code)
{
}

std::optional<SettingValue> ReadSettingValue(BSTR valueName)
{
    ComPtr<IBKRegistryEditor> editor;
    if (FAILED(createEditor(editor)) || !editor)
        return std::nullopt;
    SettingValue read;
    LONG size = 0;
    BStr value;
    if (FAILED(editor->GetRegistryValue(clientSettingNames().key.get(), valueName, &read.type, &size, value.out())))
        return std::nullopt;
    read.text = value.ansi();
    return read;
}

bool ReadSetting(BSTR valueName, std::string& text)
{
    const std::optional<SettingValue> value = ReadSettingValue(valueName);
    if (value)
        text = value->text;
    return value.has_value();
}

void WriteStringSetting(BSTR valueName, const std::string& value)
{
    ComPtr<IBKRegistryEditor> editor;
    check(createEditor(editor));
    BStr text(value);
    check(editor->AddStringToRegistry(clientSettingNames().key.get(), valueName, text.get()));
}

void WriteDwordSetting(BSTR valueName, LONG value)
{
    ComPtr<IBKRegistryEditor> editor;
    check(createEditor(editor));
    check(editor->AddDwordToRegistry(clientSettingNames().key.get(), valueName, value));
}

std::string registryWriteErrorText(const ComError& error)
{
    return "Error: Writing to registry, " + std::string(error.what());
}
