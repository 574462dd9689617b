// The port settings file as the program uses it: loading and saving BKCCfg.dat, with every
// failure told to the user in the program's boxes (23201 to 23203, after the failure's own text).
#pragma once

#include "server/serial/serialcommconfig.h"

// Loads `config` from `path`; true when the settings came from the file or the file was missing.
bool LoadPortSettings(COXSerialCommConfig& config, const QString& path);
// Saves `config` to `path`; true when the file was written.
bool SavePortSettings(const COXSerialCommConfig& config, const QString& path);
