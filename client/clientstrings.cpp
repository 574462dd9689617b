// The client's string table: its own prompts and names, and the framework's standard ones.
#include "client/clientstrings.h"

#include "platform/framework/strings.h"

void addClientStrings()
{
    tidewire::addStrings({
        {IDR_MAINFRAME, "Client\n\nBKVT10\n\n\nBKVT100.Document\nBKVT10 Document"},
        {ID_FILE_CONNECT, "Connect to server\nConnect"},
        {ID_FILE_DISCONNECT, "Terminate connection\nDisconnect"},
        {ID_FILE_RECONNECT, "Connect again every 2 seconds when the server ends the connection\nReconnect Automatically"},
        {ID_FILE_SAVE_SCREEN, "Save the terminal's screen as a UTF-8 text file\nSave Screen"},
        {ID_FILE_SAVE_HISTORY, "Save the terminal's scroll-back and screen as a UTF-8 text file\nSave History"},
        {ID_ENCODING_DEC, "Show the device's bytes as DEC 8-bit characters and controls\nDEC 8-bit"},
        {ID_ENCODING_UTF8, "Show the device's text as UTF-8\nUTF-8"},
        {ID_TCPIP_SERVERINFO, "Change server info\nServer Info"},
        {ID_OPTIONS_COLORS, "Change terminal colors\nColors"},
        {ID_KEYGUARD_ON, "Toggle keyguard on\nKeyguard On"},
        {ID_KEYGUARD_OFF, "Toggle keyguard off\nKeyguard Off"},
        {AFX_IDS_APP_TITLE, "BKVT100"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {IDC_VT220_CONTROL, "Id of the VT220 control"},
        {IDC_WINSOCK_CONTROL, "Distinct Winsock Control"},
        {IDS_APP_NAME, "Tidewire"},
        // The framework's own prompts and indicator texts.
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {59136, "EXT"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
    });
}
