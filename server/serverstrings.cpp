// The server's strings.
#include "server/serverstrings.h"

#include "platform/framework/frames.h"
#include "platform/framework/strings.h"

void addServerStrings()
{
    tidewire::addStrings({
        {IDR_MAINFRAME, "Tidewire"},
        {IDR_BKVT10TYPE, "\nBKVT10\nBKVT10\n\n\nBKVT100Serv.Document\nBKVT10 Document"},
        {AFX_IDS_APP_TITLE, "BKVT100Serv"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {ID_PORT_CONFIGURATION, "Configuration of the COMM port\nCOMM Config"},
        {ID_CONNECTIONS, "Toggle connection list\nConnection List"},
        {ID_LISTENING, "The TCP port and address the server listens on\nListening"},
        {ID_COLORS, "Change terminal colors\nTerminal Colors"},
        {ID_REDRAW_REQUEST,
         "Send 0x17 to the device at start and pass on each client's first 0x17\nRedraw Request"},
        {ID_SEND_BREAK, "Send a break of a quarter second to the device\nSend Break"},
        {ID_LOG_DEVICE_OUTPUT, "Keep every byte the device sends, with its time, in log files\nDevice Log"},
        {ID_REPLAY_SCREEN, "Send each new client the current screen before the live stream\nReplay Screen"},
        {ID_TYPING, "Choose which clients may type into the device\nTyping"},
        {ID_WEB_VIEWER, "Let browsers watch the server's screen through a link\nWeb Viewer"},
        {ID_HELP_CONTENTS, "Displays help contents\nHelp Contents"},
        {ID_ENCODING_DEC, "Show the device's bytes as DEC 8-bit characters and controls\nDEC 8-bit"},
        {ID_ENCODING_UTF8, "Show the device's text as UTF-8\nUTF-8"},
        {IDC_VT220_CONTROL, "VT220 Control ID"},
        {IDC_SERVER_ENGINE, "VT100 Server ID"},
        // The framework's standard prompts.
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    });
}
