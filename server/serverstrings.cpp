// The server's strings.
#include "server/serverstrings.h"

#include "platform/framework/strings.h"

void addServerStrings()
{
    tidewire::addStrings({
        {IDR_MAINFRAME, "Tidewire"},
        {IDR_BKVT10TYPE, "\nBKVT10\nBKVT10\n\n\nBKVT100Serv.Document\nBKVT10 Document"},
        {AFX_IDS_APP_TITLE, "BKVT100Serv"},
        {ID_PORT_CONFIGURATION, "Configuration of the COMM port\nCOMM Config"},
        {IDC_VT220_CONTROL, "VT220 Control ID"},
        {IDC_SERVER_ENGINE, "VT100 Server ID"},
    });
}
