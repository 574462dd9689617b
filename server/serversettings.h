// The server's settings that the port settings file does not hold, in the instance's server.ini
// (in the prefix). Every key is optional; a missing one means the usual behaviour.
#pragma once

#include <string>

// The instance's server.ini.
std::string ServerIniPath();

// [Device] RedrawRequest: 1 (the default) sends 0x17 to the device at every start and passes a
// client's first 0x17 on; 0 does neither. Only "0" turns it off: a damaged value keeps the usual
// behaviour.
bool LoadRedrawRequest();
// False when server.ini could not be written.
bool SaveRedrawRequest(bool on);
