// The server program's string table and resource numbers: commands, child windows, strings.
#pragma once

#include "platform/base/wintypes.h"

constexpr UINT IDR_MAINFRAME = 128;        // string 128: the application name "Tidewire"; menu,
                                           // toolbar, accelerators and icon 128
constexpr UINT IDR_BKVT10TYPE = 129;       // the document template's strings; menu 129
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT AFX_IDS_APP_TITLE = 57344;  // the program title "BKVT100Serv"
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;  // "Ready"
constexpr UINT ID_PORT_CONFIGURATION = 32771;
constexpr UINT ID_CONNECTIONS = 32772;
constexpr UINT ID_COLORS = 32774;
constexpr UINT ID_REDRAW_REQUEST = 32776;  // Serial > Send Redraw Request on Connect
constexpr UINT ID_REPLAY_SCREEN = 32780;   // TCP-IP > Replay Screen to New Clients
constexpr UINT ID_LOG_DEVICE_OUTPUT = 32790;  // Serial > Log Device Output...
constexpr UINT ID_LISTENING = 32781;       // TCP-IP > Listening...
constexpr UINT ID_SEND_BREAK = 32777;     // Serial > Send Break
constexpr UINT ID_HELP_CONTENTS = 32775;
constexpr UINT ID_TYPING = 32785;          // TCP-IP > Typing...
constexpr UINT ID_WEB_VIEWER = 32786;      // TCP-IP > Web Viewer...
constexpr UINT ID_ENCODING_DEC = 32800;   // Options > Character Encoding > "DEC 8-bit"
constexpr UINT ID_ENCODING_UTF8 = 32801;  // Options > Character Encoding > "UTF-8"
constexpr UINT IDC_VT220_CONTROL = 61446;  // "VT220 Control ID"
constexpr UINT IDC_SERVER_ENGINE = 61447;  // "VT100 Server ID"

// Adds the server's strings to the process's string table: its own and the framework's standard
// command prompts ("status bar text\ntooltip").
void addServerStrings();
