#include "bench/relay/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

int connectLoopback(unsigned port, Connect how)
{
    const int flags = SOCK_STREAM | SOCK_CLOEXEC | (how == Connect::InBackground ? SOCK_NONBLOCK : 0);
    const int fd = socket(AF_INET, flags, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        && !(how == Connect::InBackground && errno == EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace bench
