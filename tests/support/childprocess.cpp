// Child processes for the end-to-end harnesses: fork and exec, and waits on a pidfd and inotify.
#include "tests/support/childprocess.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A descriptor that becomes readable when child `pid` ends.
FileDescriptor openPidfd(pid_t pid)
{
    FileDescriptor fd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (!fd)
        throw std::runtime_error("pidfd_open: " + std::string(std::strerror(errno)));
    return fd;
}

std::runtime_error systemError(const char* what)
{
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

std::string makeTempFolder(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw systemError("mkdtemp");
    return pattern;
}

pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& log, const std::string& workFolder)
{
    FileDescriptor out(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out)
        throw systemError("output file");
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that dies (a sanitizer's abort, a timeout's kill) takes its programs with it: left
        // behind, a server would hold its pty and look for its lost device among later tests' ptys.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(125);
        dup2(out.get(), STDOUT_FILENO);
        dup2(out.get(), STDERR_FILENO);
        close_range(3, ~0u, 0);  // the test's ptys and sockets stay the test's
        if (!workFolder.empty() && chdir(workFolder.c_str()) != 0)
            _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (pid < 0)
        throw systemError("fork");
    return pid;
}

int waitForExit(pid_t pid, int timeoutMs)
{
    if (pid <= 0)
        return -1;
    const FileDescriptor ended = openPidfd(pid);
    pollfd p {ended.get(), POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitForFile(const std::string& path, pid_t pid, const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const FileDescriptor writes(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!writes || inotify_add_watch(writes.get(), path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0)
        throw systemError("inotify");
    if (pid <= 0)  // already reaped
        return done();
    const FileDescriptor ended = openPidfd(pid);
    for (;;) {
        // Armed before the check: a write that lands after it still wakes the poll.
        if (done())
            return true;
        pollfd p[2] {{writes.get(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
        if (::poll(p, 2, millisecondsLeft(deadline)) <= 0)
            return done();
        if (p[1].revents)
            return done();
        char events[4096];
        while (::read(writes.get(), events, sizeof events) > 0) {
        }
    }
}

FileDescriptor makeCommandFifo(const std::string& path)
{
    if (mkfifo(path.c_str(), 0600) != 0)
        throw systemError("mkfifo");
    FileDescriptor fifo(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fifo)
        throw systemError("command FIFO");
    return fifo;
}

void writeLine(const FileDescriptor& fifo, const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(fifo.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw systemError("command FIFO write");
}

}  // namespace tidewire::test
