// The socket control's contract as the client calls it: its class identifier and ProgID, the
// DISPIDs of its operations, properties and events, and the OnError codes.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/interfaces.h"

namespace tidewire::host {

// {8457FD00-F761-11CE-9142-0000C0A3740B}
inline constexpr CLSID CLSID_SocketCtrl {0x8457FD00, 0xF761, 0x11CE, {0x91, 0x42, 0x00, 0x00, 0xC0, 0xA3, 0x74, 0x0B}};
inline constexpr const char* kSocketProgId = "DistinctSocket.SocketCtrl";

enum SktDispid : DISPID {
    kDispReceiveLen = 7,     // put, short: most bytes the next ReceiveB takes
    kDispReceiveCount = 8,   // get, short: bytes waiting now (at most 32767)
    kDispConnect = 34,       // (short protocol, long address, long port) BOOL
    kDispDisconnect = 36,    // () BOOL
    kDispNameToAddr = 37,    // (host) long: IPv4 address in host byte order, 0 when unresolved
    kDispReceiveB = 50,      // (VARIANT* byte array) long: bytes read into the array's data
    kDispSendB = 51,         // (VARIANT byte array, long count) BOOL
    // get, string: the system's words for why the last failed NameToAddr or Connect failed
    // ("Connection refused"); empty when it gave none. Beyond the original control's interface.
    kDispLastErrorText = 60,
    // (short protocol, host, long port) BOOL: Connect to a name or an IPv4 or IPv6 address,
    // resolved by the control (a failure as NameToAddr's: OnError 7). Beyond the original interface.
    kDispConnectHost = 61,
};

enum SktEventDispid : DISPID {
    kSktEventOnClose = 2,    // (): peer closed, or Disconnect; at most once per connection
    kSktEventOnConnect = 3,  // (): connection made, fired inside Connect
    kSktEventOnError = 4,    // (short*): one of the codes below
    kSktEventOnReceive = 5,  // (): data arrived
};

// Connect's protocol argument.
inline constexpr SHORT kSocketProtocolTcp = 0;

// OnError codes.
enum SktError : SHORT {
    kSktErrProtocolWhileConnected = 1,
    kSktErrLocalPortWhileConnected = 2,
    kSktErrRemotePortWhileConnected = 3,
    kSktErrReceiveSizeWhileConnected = 4,
    kSktErrSendSizeWhileConnected = 5,
    kSktErrHostAddressWhileConnected = 6,
    kSktErrNoRemoteAddress = 7,
    kSktErrNoSocket = 8,
    kSktErrBind = 9,
    kSktErrConnect = 10,
    kSktErrSetup = 11,
    kSktErrListen = 12,
    kSktErrListenWhileConnected = 13,
    kSktErrConnectWhileListening = 14,
    kSktErrRemotePortWhileListening = 15,
    kSktErrHostAddressWhileListening = 16,
    kSktErrNotListening = 17,
    kSktErrAccept = 18,
    kSktErrReceiveNotConnected = 19,
    kSktErrCountNotConnected = 20,
    kSktErrSendNotConnected = 21,
    kSktErrSend = 22,
    kSktErrOptionValue = 23,
    kSktErrLocalAddress = 24,
    // 25 is not used.
    kSktErrReceiveOutOfBand = 26,
    kSktErrSendOutOfBand = 27,
    kSktErrProtocolForAction = 28,
    kSktErrNoFirewallServer = 29,
    kSktErrNoFirewallPort = 30,
    kSktErrNoRemotePort = 31,
    kSktErrNoRemoteHost = 32,
    kSktErrRemoteMachine = 33,
    kSktErrFirewallPortWhileConnected = 34,
};

}  // namespace tidewire::host
