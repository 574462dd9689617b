// Tells the service manager how a service is doing (the sd_notify(3) protocol, spoken directly:
// one datagram of "KEY=VALUE" lines to the AF_UNIX socket named by $NOTIFY_SOCKET, a leading '@'
// meaning the abstract namespace). Without the variable nothing is sent: the program was not
// started by a service manager that asked.
#pragma once

#include <string>

namespace tidewire {

// Sends `state` ("READY=1", "RELOADING=1", "STOPPING=1", "STATUS=..."); true when it went out.
// False, with nothing sent, without $NOTIFY_SOCKET or when the socket takes nothing.
bool notifyServiceManager(const std::string& state);

}  // namespace tidewire
