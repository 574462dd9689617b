// Starting and stopping the relays under test; each gets its own folder, prefix and pty.
#include "bench/relay/relays.h"
#include "bench/relay/loopback.h"
#include "bench/relay/webviewers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

namespace {

std::string ser2netConfig(const RelaySetup& setup, const std::string& device)
{
    const bool tuned = setup.kind == RelayKind::Ser2netTuned || setup.kind == RelayKind::Ser2netRfc2217;
    const char* const accepter = setup.kind == RelayKind::Ser2netRfc2217 ? "telnet(rfc2217),tcp" : "tcp";
    std::ostringstream yaml;
    yaml << "%YAML 1.1\n---\n"
         << "connection: &relay\n"
         << "  accepter: " << accepter << ",127.0.0.1," << setup.port << "\n"
         << "  connector: serialdev" << (tuned ? "(readbuf=10000)" : "") << "," << device << ",9600n81,local\n"
         << "  options:\n"
         << "    max-connections: 2000\n";
    if (tuned)
        yaml << "    dev-to-net-bufsize: 10000\n    chardelay: false\n";
    return yaml.str();
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts a program with its output in `log`. The child gets SIGTERM when the harness ends, so an
// interrupted run leaves no relay holding its port.
pid_t spawnLogged(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, const std::string& log)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced |= extra.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    auto args = pointers(argv);
    auto envp = pointers(env);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        dup2(out, 1);
        dup2(out, 2);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out);
    if (pid < 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(errno));
    return pid;
}

// Runs a program to its end with the given environment additions; true when it exits with 0.
bool runToEnd(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& log)
{
    const pid_t pid = spawnLogged(std::move(argv), env, log);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool accepts(unsigned port)
{
    const int fd = connectLoopback(port, Connect::Blocking);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

}  // namespace

Relay::Relay(const RelaySetup& setup, const std::string& binDir) : m_setup(setup)
{
    std::string pattern = (fs::temp_directory_path() / "tidewire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    m_prefix = m_folder + "/prefix";
    m_device = std::make_unique<Device>(m_prefix);
    std::vector<std::string> env;
    const std::vector<std::string> argv = prepare(binDir, env);
    m_pid = spawnLogged(argv, env, m_folder + "/log");
    waitUntilListening();
}

std::vector<std::string> Relay::prepare(const std::string& binDir, std::vector<std::string>& env)
{
    const std::string log = m_folder + "/log";
    switch (m_setup.kind) {
    case RelayKind::Server:
    case RelayKind::ServerShown:
    case RelayKind::ServerListed:
    case RelayKind::ServerLogged:
    case RelayKind::ServerReplay:
    case RelayKind::ServerHeadless:
    case RelayKind::ServerWeb:
    case RelayKind::ServerTelnet: {
        // The server keeps BKCCfg.dat beside its executable, so it runs from a copy in this folder.
        const std::string exe = m_folder + "/BKVT100Serv";
        fs::copy_file(binDir + "/BKVT100Serv", exe);
        // The default record (COM1, 9600 8N1), so the first start shows no box about a missing file.
        static const unsigned char kDefaultRecord[18] = {0x00, 0x80, 0x25, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                         0x10, 0x00, 0x10, 0xD0, 0x07, 0x88, 0x13, 0x88, 0x13};
        std::ofstream(m_folder + "/BKCCfg.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(kDefaultRecord), sizeof kDefaultRecord);
        env = {"TIDEWIRE_PREFIX=" + m_prefix, "QT_QPA_PLATFORM=offscreen"};
        if (m_setup.kind == RelayKind::ServerHeadless)
            env = {"TIDEWIRE_PREFIX=" + m_prefix};  // --headless chooses its platform itself
        if (m_setup.kind == RelayKind::ServerListed)
            std::ofstream(m_prefix + "/server.ini") << "[Typing]\nPolicy=listed\nAllowed=127.0.0.2\n";
        if (m_setup.kind == RelayKind::ServerWeb) {
            std::ofstream(m_prefix + "/server.ini") << webServerIni();
            env.push_back("TIDEWIRE_WEB_FOLDER=" + binDir + "/web");  // the copy is away from bin/web
        }
        if (m_setup.kind == RelayKind::ServerTelnet)  // the clients come through the door's port
            std::ofstream(m_prefix + "/server.ini") << "[Telnet]\nPort=" << m_setup.port << "\n";
        if (m_setup.kind == RelayKind::ServerLogged) {
            fs::create_directories(m_folder + "/devicelog");
            std::ofstream(m_prefix + "/server.ini") << "[Log]\nFolder=" << m_folder << "/devicelog\n";
        }
        if (m_setup.kind == RelayKind::ServerReplay)
            std::ofstream(m_prefix + "/server.ini") << "[Replay]\nScreen=1\n";
        if (m_setup.kind == RelayKind::ServerShown) {
            const char* display = std::getenv("DISPLAY");
            if (!display)
                throw std::runtime_error("no DISPLAY to show the window on");
            const char* auth = std::getenv("XAUTHORITY");
            env = {"TIDEWIRE_PREFIX=" + m_prefix, "QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + display,
                   std::string("XAUTHORITY=") + (auth ? auth : "")};
        }
        const std::string libDir = fs::path(binDir).parent_path() / "lib";
        for (const char* component : {"libvt220.so", "libBKRegEdit.so"}) {
            const std::string library = libDir + "/" + component;
            if (fs::exists(library) && fs::exists(binDir + "/tidewire-regsvr"))
                runToEnd({binDir + "/tidewire-regsvr", library}, env, log);
        }
        if (m_setup.kind == RelayKind::ServerHeadless)
            return {exe, "--headless"};
        return {exe};
    }
    case RelayKind::Ser2netDefault:
    case RelayKind::Ser2netTuned:
    case RelayKind::Ser2netRfc2217: {
        const std::string config = m_folder + "/ser2net.yaml";
        std::ofstream(config) << ser2netConfig(m_setup, m_device->slavePath());
        return {"ser2net", "-n", "-u", "-c", config, "-P", m_folder + "/ser2net.pid"};
    }
    case RelayKind::MinimalLoop:
        return {binDir + "/relay-fanout-floor", m_device->slavePath(), std::to_string(m_setup.port)};
    case RelayKind::MinimalLoopSingleRead:
        return {binDir + "/relay-fanout-floor", "--single-read", m_device->slavePath(), std::to_string(m_setup.port)};
    }
    return {};
}

bool Relay::running()
{
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) != 0)
        m_pid = -1;  // reaped: never signal that number again
    return m_pid > 0;
}

void Relay::waitUntilListening()
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (!running()) {
            throw std::runtime_error(m_setup.name + " ended at start:\n" + readFile(m_folder + "/log"));
        }
        if (accepts(m_setup.port)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the probe's close pass
            m_device->dropInput();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error(m_setup.name + " never listened on port " + std::to_string(m_setup.port) + ":\n"
                             + readFile(m_folder + "/log"));
}

Relay::~Relay()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    m_device.reset();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

}  // namespace bench
