// The client program's resource numbers (commands, dialogs, controls, indicators) and its string
// table: prompts ("status text\ntooltip"), the program title and the application name.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/framework/frames.h"  // the framework's standard command and indicator numbers

constexpr UINT IDR_MAINFRAME = 128;  // menu, toolbar, accelerators, icon and the document string
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_SERVER_INFO = 131;
constexpr UINT IDC_SERVER_ADDRESS = 1000;  // the server address's edit control

constexpr UINT ID_FILE_CONNECT = 32771;
constexpr UINT ID_FILE_DISCONNECT = 32772;
constexpr UINT ID_TCPIP_SERVERINFO = 32773;
constexpr UINT ID_OPTIONS_COLORS = 32774;
constexpr UINT ID_KEYGUARD_ON = 32780;
constexpr UINT ID_KEYGUARD_OFF = 32781;
constexpr UINT ID_HELP_CONTENTS = 32793;
constexpr UINT ID_FILE_RECONNECT = 32794;  // "Reconnect Automatically"
constexpr UINT ID_ENCODING_DEC = 32800;    // Options > Character Encoding > "DEC 8-bit"
constexpr UINT ID_ENCODING_UTF8 = 32801;   // Options > Character Encoding > "UTF-8"
constexpr UINT ID_FILE_SAVE_SCREEN = 32802;   // "Save Screen As..."
constexpr UINT ID_FILE_SAVE_HISTORY = 32803;  // "Save History As..."

constexpr UINT ID_SEPARATOR = 0;  // the status bar's message pane
constexpr UINT AFX_IDW_TOOLBAR = 59392;
constexpr UINT AFX_IDW_STATUS_BAR = 59393;

constexpr UINT AFX_IDS_APP_TITLE = 57344;  // "BKVT100", the name until start-up replaces it
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
constexpr UINT IDC_VT220_CONTROL = 61446;
constexpr UINT IDC_WINSOCK_CONTROL = 61447;
constexpr UINT IDS_APP_NAME = 61448;  // "Tidewire"

// Adds the client's strings to the process's string table.
void addClientStrings();
