// Test fixtures: temporary prefixes and pseudo-terminals.
#include "tests/support/support.h"
#include "platform/serial/pty.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire::test {

namespace {

std::string makeTempPrefixFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tidewire-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    return pattern;
}

}  // namespace

TempPrefix::TempPrefix()
    : m_path(makeTempPrefixFolder()), m_prefix("TIDEWIRE_PREFIX", m_path),
      m_noBuildClasses("TIDEWIRE_TEST_NO_BUILD_CLASSES", "1"),
      m_noSystemBus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_path + "/no-system-bus")
{
}

TempPrefix::~TempPrefix()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

EnvironmentSetting::EnvironmentSetting(const char* name, const std::string& value) : m_name(name)
{
    if (const char* previous = std::getenv(name)) {
        m_hadPrevious = true;
        m_previous = previous;
    }
    setenv(name, value.c_str(), 1);
}

EnvironmentSetting::~EnvironmentSetting()
{
    if (m_hadPrevious)
        setenv(m_name, m_previous.c_str(), 1);
    else
        unsetenv(m_name);
}

Pty::Pty()
{
    RawPty pty;
    if (!openRawPty(pty))
        throw std::runtime_error("openpty: " + std::string(std::strerror(errno)));
    m_master.reset(pty.master);
    m_slaveKeeper.reset(pty.slaveKeeper);
    m_slavePath = pty.slavePath;
}

Pty::~Pty() = default;

void Pty::linkAs(const std::string& comName) const
{
    const char* prefix = std::getenv("TIDEWIRE_PREFIX");
    if (!prefix)
        throw std::runtime_error("linkAs needs TIDEWIRE_PREFIX");
    const std::filesystem::path ports = std::filesystem::path(prefix) / "ports";
    std::filesystem::create_directories(ports);
    std::error_code ignored;
    std::filesystem::remove(ports / comName, ignored);
    std::filesystem::create_symlink(m_slavePath, ports / comName);
}

void Pty::deviceWrite(const std::string& data) const
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(m_master.get(), data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p {m_master.get(), POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            throw std::runtime_error("pty write: " + std::string(std::strerror(errno)));
        }
    }
}

std::string Pty::deviceRead(std::size_t count, int timeoutMs) const
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p {m_master.get(), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(m_master.get(), buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return got;
}

void Pty::hangUp()
{
    m_master.reset();
}

static std::string buildDir()
{
    const char* dir = std::getenv("TIDEWIRE_BUILD_DIR");
    return dir ? dir : TIDEWIRE_DEFAULT_BUILD_DIR;
}

std::string builtProgram(const std::string& name) { return buildDir() + "/bin/" + name; }
std::string builtLibrary(const std::string& name) { return buildDir() + "/lib/" + name; }

bool returnsDespiteAFifoAt(const std::string& path, const std::function<void()>& call)
{
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
        running.get();
        return true;
    }
    // Blocked in open() (no writer yet) or in read() (no data): a writer that comes and goes
    // ends both, so the call can finish and the test can report the failure.
    while (running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const FileDescriptor writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    running.get();
    return false;
}

}  // namespace tidewire::test
