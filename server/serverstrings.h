// The server program's string table and resource numbers: commands, child windows, strings.
#pragma once

#include "platform/base/wintypes.h"

constexpr UINT IDR_MAINFRAME = 128;        // string 128: the application name "Tidewire"
constexpr UINT IDR_BKVT10TYPE = 129;       // the document template's strings
constexpr UINT AFX_IDS_APP_TITLE = 57344;  // the program title "BKVT100Serv"
constexpr UINT ID_PORT_CONFIGURATION = 32771;
constexpr UINT IDC_VT220_CONTROL = 61446;  // "VT220 Control ID"
constexpr UINT IDC_SERVER_ENGINE = 61447;  // "VT100 Server ID"

// Adds the server's strings to the process's string table.
void addServerStrings();
