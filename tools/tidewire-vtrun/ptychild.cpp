// PtyChild: see ptychild.h.
#include "tools/tidewire-vtrun/ptychild.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::vtrun {

namespace {

[[noreturn]] void execChild(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    setenv("TERM", "vt220", 1);
    unsetenv("COLUMNS");
    unsetenv("LINES");
    execvp(args[0], args.data());
    std::fprintf(stderr, "tidewire-vtrun: cannot run %s: %s\r\n", args[0], std::strerror(errno));
    _exit(127);
}

int decodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace

std::unique_ptr<PtyChild> PtyChild::start(const std::vector<std::string>& argv, int cols,
                                          int rows, std::string& error)
{
    if (argv.empty()) {
        error = "no program to run";
        return nullptr;
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        error = std::string("forkpty: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) execChild(argv);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<PtyChild>(new PtyChild(master, pid));
}

PtyChild::~PtyChild()
{
    m_master.reset();  // the program sees its terminal hang up
    if (m_status) return;
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) return;
        if (i == 0) kill(m_pid, SIGHUP);
        poll(nullptr, 0, 10);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

PtyChild::ReadResult PtyChild::read(std::string& out)
{
    char buffer[65536];
    const ssize_t n = ::read(m_master.get(), buffer, sizeof buffer);
    if (n > 0) {
        out.append(buffer, std::size_t(n));
        return ReadResult::Data;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return ReadResult::Nothing;
    return ReadResult::Ended;  // EIO: the last holder of the terminal closed it
}

void PtyChild::write(std::string& bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_master.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            bytes.clear();  // the program is gone; nobody will read them
            return;
        }
        bytes.erase(0, std::size_t(n));
    }
}

void PtyChild::resize(int cols, int rows)
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(m_master.get(), TIOCSWINSZ, &size);
}

std::optional<int> PtyChild::waitExit()
{
    if (!m_status) {
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid) m_status = decodeStatus(status);
    }
    return m_status;
}

}  // namespace tidewire::vtrun
