// The one mapping of resolver (getaddrinfo EAI_...) and errno failures onto the socket error
// codes, as tables rather than live lookups (what a name service answers differs from machine
// to machine: a network namespace without DNS says EAI_AGAIN where others say EAI_NONAME), and
// the resolver's dotted forms, which never reach a name service.
#include "platform/net/resolver.h"
#include "platform/net/socketerrors.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>

namespace {

using tidewire::net::resolveIPv4;
using tidewire::net::wsaErrorFromErrno;
using tidewire::net::wsaErrorFromResolver;

struct Mapping {
    const char* label;
    int from;
    int code;
};

TEST(SocketErrors, ResolverFailuresMapOntoTheHostCodes)
{
    const Mapping cases[] = {
        {"success", 0, 0},
        {"EAI_NONAME (no such host)", EAI_NONAME, WSAHOST_NOT_FOUND},
        {"EAI_AGAIN (no answer now)", EAI_AGAIN, WSATRY_AGAIN},
        {"EAI_FAIL", EAI_FAIL, WSANO_RECOVERY},
        {"EAI_NODATA", EAI_NODATA, WSANO_DATA},
        {"EAI_MEMORY", EAI_MEMORY, WSAENOBUFS},
        {"EAI_FAMILY", EAI_FAMILY, WSAHOST_NOT_FOUND},
        {"EAI_SERVICE", EAI_SERVICE, WSAHOST_NOT_FOUND},
    };
    for (const Mapping& c : cases)
        EXPECT_EQ(wsaErrorFromResolver(c.from), c.code) << c.label;
}

TEST(SocketErrors, ASystemResolverFailureMapsItsErrno)
{
    const Mapping cases[] = {
        {"EMFILE", EMFILE, WSAEMFILE},
        {"ECONNREFUSED", ECONNREFUSED, WSAECONNREFUSED},
        {"ETIMEDOUT", ETIMEDOUT, WSAETIMEDOUT},
    };
    for (const Mapping& c : cases) {
        errno = c.from;
        EXPECT_EQ(wsaErrorFromResolver(EAI_SYSTEM), c.code) << c.label;
    }
}

TEST(SocketErrors, ErrnoValuesMapOntoTheSocketCodes)
{
    const Mapping cases[] = {
        {"none", 0, 0},
        {"EAGAIN", EAGAIN, WSAEWOULDBLOCK},
        {"EWOULDBLOCK", EWOULDBLOCK, WSAEWOULDBLOCK},
        {"EINPROGRESS", EINPROGRESS, WSAEINPROGRESS},
        {"ECONNREFUSED", ECONNREFUSED, WSAECONNREFUSED},
        {"ECONNRESET", ECONNRESET, WSAECONNRESET},
        {"EPIPE is the peer's reset", EPIPE, WSAECONNRESET},
        {"EADDRINUSE", EADDRINUSE, WSAEADDRINUSE},
        {"ENFILE", ENFILE, WSAEMFILE},
        {"ENOMEM", ENOMEM, WSAENOBUFS},
        {"EPERM", EPERM, WSAEACCES},
        {"EBADF", EBADF, WSAENOTSOCK},
        {"EHOSTUNREACH", EHOSTUNREACH, WSAEHOSTUNREACH},
        {"ERANGE is an argument error", ERANGE, WSAEINVAL},
        {"ENOSPC has no counterpart and is no success", ENOSPC, WSAENETDOWN},
    };
    for (const Mapping& c : cases)
        EXPECT_EQ(wsaErrorFromErrno(c.from), c.code) << c.label;
}

TEST(Resolver, DottedFormsResolveWithoutANameService)
{
    const struct {
        const char* host;
        const char* address;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"0x7f.0.0.2", "127.0.0.2"},
        {"192.168.300", "192.168.1.44"},
        {"10.1.2.255", "10.1.2.255"},
    };
    for (const auto& c : cases) {
        in_addr address {};
        ASSERT_EQ(resolveIPv4(c.host, address), 0) << c.host;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        EXPECT_STREQ(text, c.address) << c.host;
    }
    in_addr address {};
    EXPECT_EQ(resolveIPv4("", address), WSAEINVAL);
    EXPECT_EQ(resolveIPv4(nullptr, address), WSAEINVAL);
}

// Either family: numbers first, a name's IPv4 address before its IPv6 one, the port set apart.
TEST(SocketErrors, ResolveAddressTakesBothFamilies)
{
    const struct {
        const char* host;
        int family;
        const char* address;
    } cases[] = {
        {"127.0.0.1", AF_INET, "127.0.0.1"},
        {"127.1", AF_INET, "127.0.0.1"},
        {"::1", AF_INET6, "::1"},
        {"2001:db8::7", AF_INET6, "2001:db8::7"},
        {"::ffff:10.0.0.1", AF_INET6, "::ffff:10.0.0.1"},
        {"localhost", AF_INET, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        tidewire::net::SocketAddress address;
        ASSERT_EQ(tidewire::net::resolveAddress(c.host, address), 0) << c.host;
        ASSERT_EQ(address.family(), c.family) << c.host;
        address.setPort(5024);
        char text[INET6_ADDRSTRLEN] = {};
        if (c.family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            EXPECT_EQ(ntohs(v6->sin6_port), 5024);
            EXPECT_EQ(address.size, sizeof(sockaddr_in6));
        } else {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address.storage);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            EXPECT_EQ(ntohs(v4->sin_port), 5024);
            EXPECT_EQ(address.size, sizeof(sockaddr_in));
        }
        EXPECT_STREQ(text, c.address) << c.host;
    }
    tidewire::net::SocketAddress address;
    EXPECT_EQ(tidewire::net::resolveAddress("", address), WSAEINVAL);
    EXPECT_EQ(tidewire::net::resolveAddress(nullptr, address), WSAEINVAL);
    std::string reason;
    EXPECT_NE(tidewire::net::resolveAddress("[::1]", address, &reason), 0);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
