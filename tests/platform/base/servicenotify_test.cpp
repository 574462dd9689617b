// The service manager's notification: the datagram arrives on a socket the test binds, by path
// and in the abstract namespace; without $NOTIFY_SOCKET nothing is sent.
#include "platform/base/filedescriptor.h"
#include "platform/base/servicenotify.h"
#include "platform/base/unixaddress.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

// A datagram socket bound to `name` ('@' first: abstract), as a service manager listens.
FileDescriptor boundSocket(const std::string& name)
{
    FileDescriptor fd(::socket(AF_UNIX, SOCK_DGRAM, 0));
    sockaddr_un address;
    const socklen_t size = unixSocketAddress(name, address);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), size), 0) << std::strerror(errno);
    return fd;
}

std::string received(const FileDescriptor& fd)
{
    pollfd p {fd.get(), POLLIN, 0};
    if (::poll(&p, 1, 0) != 1)  // the datagram was queued before notifyServiceManager returned
        return "<nothing>";
    char buffer[256];
    const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
    return n < 0 ? "<error>" : std::string(buffer, static_cast<std::size_t>(n));
}

TEST(ServiceNotify, TheDatagramReachesThePathOrAbstractSocketNamed)
{
    TempPrefix folder;
    const std::string names[] = {folder.file("notify"), "@tidewire-notify-test-" + std::to_string(::getpid())};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const FileDescriptor manager = boundSocket(name);
        ASSERT_EQ(::setenv("NOTIFY_SOCKET", name.c_str(), 1), 0);
        EXPECT_TRUE(notifyServiceManager("READY=1"));
        EXPECT_EQ(received(manager), "READY=1");
        EXPECT_TRUE(notifyServiceManager("STATUS=Listening on port 5023"));
        EXPECT_EQ(received(manager), "STATUS=Listening on port 5023");
    }
    ::unsetenv("NOTIFY_SOCKET");
}

TEST(ServiceNotify, NothingIsSentWithoutAUsableSocket)
{
    TempPrefix folder;
    for (const std::string& name : {std::string(), std::string("relative/notify"), folder.file("nobody-listens")}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::setenv("NOTIFY_SOCKET", name.c_str(), 1), 0);
        EXPECT_FALSE(notifyServiceManager("READY=1"));
    }
    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_FALSE(notifyServiceManager("READY=1"));
}

}  // namespace
}  // namespace tidewire::test
