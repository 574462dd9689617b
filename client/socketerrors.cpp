// The socket error table, indexed by code.
#include "client/socketerrors.h"

#include <array>

namespace {

constexpr std::array<const char*, 35> kTexts {
    nullptr,
    "Error: Cannot change protocol while connected.",
    "Error: Cannot change local port while connected.",
    "Error: Cannot change remote port while connected.",
    "Error: Cannot change receive buffer size while connected",
    "Error: Cannot change send buffer size while connected.",
    "Error: Cannot change host address while connected.",
    "Error: Remote host address not defined.",
    "Error: Unable to allocate socket.",
    "Error: Unable to bind socket.",
    "Error: Unable to connect.",
    "Error: Unable to setup socket.",
    "Error: Unable to listen.",
    "Error: Cannot listen on a connected socket.",
    "Error: Cannot connect a listening socket.",
    "Error: Cannot change remote port while listening.",
    "Error: Cannot change host address while listening.",
    "Error: Server is not listening.",
    "Error: Unable to accept connection.",
    "Error: Connect to receive data.",
    "Error: Connect to obtain receive count.",
    "Error: Connect to send data.",
    "Error: Unable to send data.",
    "Error: Value of socket option not defined.",
    "Error: Unable to obtain local IP address.",
    nullptr,  // 25 has no text
    "Error: Unable to receive out-of-band data.",
    "Error: Unable to send out-of-band data.",
    "Error: Cannot use specified protocol for the specified action.",
    "Error: Firewall server is not specified.",
    "Error: Firewall port is not defined.",
    "Error: Remote port is not defined.",
    "Error: Remote host is not specified.",
    "Error: Cannot connect to remote machine.",
    "Error: Cannot change firewall port while connected.",
};

}  // namespace

const char* socketErrorText(SHORT code)
{
    return code >= 1 && code < static_cast<SHORT>(kTexts.size()) ? kTexts[code] : nullptr;
}
