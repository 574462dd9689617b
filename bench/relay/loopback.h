// Connections to a relay on this machine's loopback address, as the bench's clients make them.
#pragma once

namespace bench {

enum class Connect { Blocking, InBackground };

// A TCP socket to 127.0.0.1:`port`, with TCP_NODELAY: connected (Blocking), or with its connect
// under way (InBackground, non-blocking; it completes, or fails, later). -1 when that fails now.
int connectLoopback(unsigned port, Connect how);

}  // namespace bench
