// The test's own D-Bus and Avahi daemon, each a child process, ended with the object.
#include "tests/support/privateavahi.h"

#include "tests/support/childprocess.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tidewire::test {
namespace {

constexpr int kStartMs = 30000;

std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lastLine(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> env;
    for (char** item = environ; *item; ++item)
        env.emplace_back(*item);
    return env;
}

// A bus that lets its few clients own and call anything: the daemon and the test's programs.
std::string busConfig(const std::string& socket)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>system</type><listen>unix:path=" + socket + "</listen><auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
           "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
}

// IPv4 on every interface the namespace has (its loopback), nothing of the host's own published.
constexpr char kDaemonConfig[] = "[server]\nuse-ipv4=yes\nuse-ipv6=no\nenable-dbus=yes\n"
                                 "[wide-area]\nenable-wide-area=no\n"
                                 "[publish]\npublish-hinfo=no\npublish-workstation=no\n";

}  // namespace

std::string PrivateAvahi::tool(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return folder + "/" + name;
    return {};
}

PrivateAvahi::PrivateAvahi(bool withDaemon)
{
    const char* net = std::getenv("TIDEWIRE_TEST_NET");
    if (!net || std::string(net) != "private") {
        m_unavailable = net && std::string(net) == "private-user"
                            ? "the test's network namespace is a user namespace's, where avahi-daemon cannot "
                              "hand its runtime folder to the avahi user"
                            : "no network namespace of the test's own: a daemon would announce on the machine's network";
        return;
    }
    for (const char* needed : {"dbus-daemon", "avahi-daemon", "unshare", "mount"})
        if (tool(needed).empty()) {
            m_unavailable = std::string(needed) + " is not installed";
            return;
        }
    m_folder = makeTempFolder("tidewire-avahi");
    if (startBus() && withDaemon)
        startDaemon();
}

PrivateAvahi::~PrivateAvahi()
{
    stop(m_daemon);
    stop(m_bus);
    m_busAddress.reset();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool PrivateAvahi::startBus()
{
    const std::string socket = m_folder + "/bus";
    const std::string config = m_folder + "/bus.conf";
    std::ofstream(config) << busConfig(socket);
    const std::string log = m_folder + "/bus.log";
    m_bus = startChild({tool("dbus-daemon"), "--config-file=" + config, "--nofork", "--print-address"},
                       currentEnvironment(), log);
    if (!waitForFile(log, m_bus, [&] { return contentOf(log).find("unix:") != std::string::npos; }, kStartMs)) {
        m_unavailable = "dbus-daemon did not start: " + lastLine(contentOf(log));
        return false;
    }
    m_busAddress = std::make_unique<EnvironmentSetting>("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket);
    return true;
}

bool PrivateAvahi::startDaemon()
{
    if (!m_busAddress)
        return false;
    const std::string config = m_folder + "/avahi-daemon.conf";
    std::ofstream(config) << kDaemonConfig;
    const std::string log = m_folder + "/avahi.log";
    // Its pid file and socket go to a /run of its own: the system's stays as it is.
    const std::string run = "mount -t tmpfs tmpfs /run && exec " + tool("avahi-daemon") +
                            " --no-drop-root --no-chroot --file=" + config;
    m_daemon = startChild({tool("unshare"), "--mount", "sh", "-c", run}, currentEnvironment(), log);
    const auto serving = [&] { return contentOf(log).find("Server startup complete") != std::string::npos; };
    if (!waitForFile(log, m_daemon, serving, kStartMs)) {
        m_unavailable = "avahi-daemon did not start:\n" + contentOf(log);
        stop(m_daemon);
        return false;
    }
    m_unavailable.clear();
    return true;
}

void PrivateAvahi::stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (waitForExit(pid, kStartMs) < 0) {
        ::kill(pid, SIGKILL);
        waitForExit(pid, kStartMs);
    }
    pid = -1;
}

}  // namespace tidewire::test
