// The boxes that report the port settings file.
#include "server/serial/settingsfilereport.h"

#include "platform/framework/messagebox.h"
#include "server/serial/serialstrings.h"

namespace {

void showPortMessage(UINT id, const COXSerialCommConfig& config)
{
    tidewire::messageBox(serialString(id).replace(QStringLiteral("%s"), config.PortName()),
                         MB_OK | MB_ICONINFORMATION);
}

void showFailure(const SettingsFileResult& result)
{
    tidewire::messageBox(result.failure, MB_OK | MB_ICONEXCLAMATION);
}

// A failed write: its own text, then 23203.
bool reportSave(const SettingsFileResult& result, const COXSerialCommConfig& config)
{
    if (result.outcome == SettingsFileResult::done)
        return true;
    showFailure(result);
    showPortMessage(IDS_OX_CFGFILESAVEERROR, config);
    return false;
}

}  // namespace

bool LoadPortSettings(COXSerialCommConfig& config, const QString& path)
{
    const SettingsLoadResult result = config.Load(path);
    switch (result.read.outcome) {
    case SettingsFileResult::done: break;
    case SettingsFileResult::missing: showPortMessage(IDS_OX_CFGFILENOTFOUND, config); break;
    case SettingsFileResult::failed:
        showFailure(result.read);
        showPortMessage(IDS_OX_CFGFILELOADERROR, config);
        break;
    }
    if (result.writeBack)
        reportSave(*result.writeBack, config);
    return result.loaded();
}

bool SavePortSettings(const COXSerialCommConfig& config, const QString& path)
{
    return reportSave(config.Save(path), config);
}
