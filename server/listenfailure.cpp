// The holder of a listening port, found the way ss -ltnp finds it: the listening socket's inode
// in /proc/net/tcp and tcp6, then the process with a descriptor on that socket. Read in this
// process, without starting another one.
#include "server/listenfailure.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr const char* kListenState = "0A";

// The inodes of the sockets listening on `port` in a /proc/net/tcp-style table.
void listeningInodes(const char* table, UINT port, std::set<std::string>& inodes)
{
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const std::size_t colon = local.rfind(':');
        if (state != kListenState || colon == std::string::npos || inode.empty() || inode == "0")
            continue;
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port)
            inodes.insert("socket:[" + inode + "]");
    }
}

QString programOf(const std::filesystem::path& process)
{
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return QStringLiteral("%1 (pid %2)").arg(QString::fromLocal8Bit(name.c_str()),
                                             QString::fromLocal8Bit(process.filename().c_str()));
}

}  // namespace

QString ListenerHolder(UINT port)
{
    std::set<std::string> sockets;
    listeningInodes("/proc/net/tcp", port, sockets);
    listeningInodes("/proc/net/tcp6", port, sockets);
    if (sockets.empty())
        return QString();
    std::error_code failed;
    for (const auto& process : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable;  // another user's process: its descriptors can't be seen
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (sockets.count(std::filesystem::read_symlink(fd.path(), gone).string()) != 0)
                return programOf(process.path());
        }
    }
    return QString();
}
