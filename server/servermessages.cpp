// Registration of the server's window messages.
#include "server/servermessages.h"

#include "platform/framework/wnd.h"

const ServerMessages& serverMessages()
{
    static const ServerMessages messages{
        RegisterWindowMessageA("Brackenford Serial port received data"),
        RegisterWindowMessageA("Brackenford Client is trying to make a connection"),
        RegisterWindowMessageA("Brackenford Client received data"),
        RegisterWindowMessageA("Brackenford Client requesting to close connection"),
        RegisterWindowMessageA("Brackenford server started"),
    };
    return messages;
}
