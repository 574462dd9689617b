// Installing into a temporary root, and running the installed programs as a fresh user.
#include "tests/install/installedtree.h"

#include "tests/platform/registry/program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tidewire::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string makeFolder(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    return pattern;
}

std::string buildDir()
{
    const char* dir = std::getenv("TIDEWIRE_BUILD_DIR");
    return dir && *dir ? dir : ".";
}

}  // namespace

InstalledTree::InstalledTree(Kind kind) : m_root(makeFolder("tidewire-root")), m_home(makeFolder("tidewire-home"))
{
    ProgramResult result;
    if (kind == Kind::Staging) {
        result = runProgram("/usr/bin/env", {"cmake", "--install", buildDir(), "--prefix", usr()});
    } else {
        const char* deb = std::getenv("TIDEWIRE_DEB");
        if (!deb || !*deb) {
            m_error = "TIDEWIRE_DEB names no package (scripts/test sets it from scripts/package)";
            return;
        }
        result = runProgram("/usr/bin/dpkg-deb", {"-x", deb, m_root});
    }
    if (result.exitCode != 0)
        m_error = "install failed: " + result.out + result.err;
}

InstalledTree::~InstalledTree()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    std::filesystem::remove_all(m_home, ignored);
}

void becomeFreshUser(const std::string& home)
{
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"TIDEWIRE_PREFIX", "XDG_DATA_HOME", "TIDEWIRE_BUILD_DIR", "LD_LIBRARY_PATH",
                             "TIDEWIRE_TEST_DIALOGS", "TIDEWIRE_TEST_COMMANDS"})
        unsetenv(name);
}

InstalledProgram::InstalledProgram(const std::string& path, const std::vector<std::string>& args)
    : m_folder(makeFolder("tidewire-program"))
{
    const std::string fifo = m_folder + "/commands";
    if (mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("TIDEWIRE_TEST_BOXES=1");
    env.push_back("TIDEWIRE_TEST_COMMANDS=" + fifo);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string log = m_folder + "/output.txt";
    m_pid = fork();
    if (m_pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close_range(3, ~0u, 0);  // the test's ptys and sockets stay the test's
        chdir("/");              // nothing found by accident in the test's folder
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (m_pid < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
}

InstalledProgram::~InstalledProgram()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string InstalledProgram::output() const
{
    std::ifstream in(m_folder + "/output.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool InstalledProgram::waitForOutput(const std::string& text, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output().find(text) == std::string::npos) {
        siginfo_t info{};  // the program may have ended: looked at, not reaped
        const bool ended = waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
                           && info.si_pid == m_pid;
        if (Clock::now() >= deadline || ended)
            return output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void InstalledProgram::command(unsigned id) const
{
    // The FIFO has no reader until the program's seams are installed; wait for that.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    int fd = -1;
    while ((fd = ::open((m_folder + "/commands").c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || Clock::now() >= deadline)
            throw std::runtime_error("command FIFO: " + std::string(std::strerror(errno)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string line = std::to_string(id) + "\n";
    const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("command FIFO write failed");
}

int InstalledProgram::stop(int timeoutMs)
{
    kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tidewire::test
