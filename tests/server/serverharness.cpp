// Running the programs and the server's loopback clients.
#include "tests/server/serverharness.h"

#include "tests/support/childprocess.h"
#include "tests/support/support.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tidewire::test {
namespace {

using Clock = std::chrono::steady_clock;


// The test's environment without its own seam and platform settings, then the seams on, then
// `extra`, each replacing any entry of the same name.
std::vector<std::string> childEnvironment(const std::string& dialogs, const std::string& fifo,
                                          const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("TIDEWIRE_TEST_", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(text);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("TIDEWIRE_TEST_BOXES=1");
    env.push_back("TIDEWIRE_TEST_DIALOGS=" + dialogs);
    env.push_back("TIDEWIRE_TEST_COMMANDS=" + fifo);
    for (const std::string& entry : extra) {
        const bool unset = entry.find('=') == std::string::npos;  // a bare name takes it away
        const std::string name = unset ? entry + "=" : entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&](const std::string& text) { return text.rfind(name, 0) == 0; });
        if (!unset)
            env.push_back(entry);
    }
    return env;
}

std::string percentEncoded(const std::string& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (std::isalnum(c)) {
            text.push_back(static_cast<char>(c));
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    return text;
}

}  // namespace

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

ProgramProcess::ProgramProcess(const std::string& name, const std::vector<std::string>& arguments,
                               const std::string& dialogs,
                               const std::vector<std::pair<std::string, std::string>>& files,
                               const std::vector<std::string>& environment)
    : m_folder(makeTempFolder("tidewire-program")), m_commands(makeCommandFifo(m_folder + "/commands"))
{
    const std::string program = m_folder + "/" + name;
    std::filesystem::copy_file(builtProgram(name), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    for (const auto& [file, bytes] : files)
        std::ofstream(m_folder + "/" + file, std::ios::binary) << bytes;
    std::vector<std::string> words {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    m_pid = startChild(words, childEnvironment(dialogs, m_folder + "/commands", environment),
                       m_folder + "/output.txt");
}

ProgramProcess::~ProgramProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string ProgramProcess::output() const
{
    std::ifstream in(m_folder + "/output.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProgramProcess::waitForOutput(const std::string& text, int timeoutMs, std::size_t count) const
{
    return waitForFile(m_folder + "/output.txt", m_pid,
                       [&] { return occurrences(output(), text) >= count; }, timeoutMs);
}

void ProgramProcess::sendLine(const std::string& text) const
{
    writeLine(m_commands, text);
}

void ProgramProcess::command(unsigned id) const
{
    sendLine(std::to_string(id));
}

void ProgramProcess::type(const std::string& bytes) const
{
    sendLine("type:" + percentEncoded(bytes));
}

std::string ProgramProcess::screen(int timeoutMs)
{
    static const std::string kMark = "tidewire-screen: ";
    sendLine("screen");
    if (!waitForOutput(kMark, timeoutMs, ++m_screens))
        return {};
    // The answer is the m_screens-th dump: its line, with "\n" standing for the line breaks.
    const std::string all = output();
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_screens; ++i)
        at = all.find(kMark, i == 0 ? 0 : at + kMark.size());
    at += kMark.size();
    const std::size_t end = all.find('\n', at);
    std::string text = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    for (std::size_t pos = 0; (pos = text.find("\\n", pos)) != std::string::npos; ++pos)
        text.replace(pos, 2, "\n");
    return text;
}

bool ProgramProcess::waitForScreen(const std::string& text, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        if (screen(static_cast<int>(left)).find(text) != std::string::npos)
            return true;
    }
}

int ProgramProcess::stop(int signal, int timeoutMs)
{
    kill(m_pid, signal);
    return wait(timeoutMs);
}

int ProgramProcess::wait(int timeoutMs)
{
    const int status = waitForExit(m_pid, timeoutMs);
    if (status >= 0)
        m_pid = -1;
    return status;
}

// The server hosts the terminal control and does not start without it: the control is registered
// into the test's prefix, as a user's installation has it, before the program starts.
static std::string serverWithItsControl()
{
    ProgramProcess regsvr("tidewire-regsvr", {builtLibrary("libvt220.so")});
    if (regsvr.wait() != 0)
        throw std::runtime_error("tidewire-regsvr libvt220.so failed: " + regsvr.output());
    return "BKVT100Serv";
}

ServerProcess::ServerProcess(const std::string& dialogs, const std::string& config,
                             const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    : ProgramProcess(serverWithItsControl(), arguments, dialogs,
                     config.empty() ? std::vector<std::pair<std::string, std::string>> {}
                                    : std::vector<std::pair<std::string, std::string>> {{"BKCCfg.dat", config}},
                     environment)
{
}

namespace {
bool bindTo(int fd, const char* source)
{
    sockaddr_in local {};
    local.sin_family = AF_INET;
    return inet_pton(AF_INET, source, &local.sin_addr) == 1
        && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}
}  // namespace

Client::Client(bool retry, int timeoutMs, int receiveBuffer, const char* source, unsigned port)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (;;) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (source && !bindTo(m_fd, source)) {
            const std::string reason = std::strerror(errno);
            ::close(m_fd);
            m_fd = -1;
            throw std::runtime_error(std::string("client bind to ") + source + ": " + reason);
        }
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return;
        m_error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (!retry || Clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Client::~Client()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Client::sendAll(const std::string& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("client send: " + std::string(std::strerror(errno)));
        done += static_cast<std::size_t>(n);
    }
}

std::string Client::read(std::size_t count, int timeoutMs) const
{
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<char> buffer(65536);
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t n = ::recv(m_fd, buffer.data(), std::min(buffer.size(), count - got.size()), 0);
        if (n <= 0)
            break;
        got.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return got;
}

void Client::reset()
{
    const linger abort{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(m_fd);
    m_fd = -1;
}

bool Client::readUntilClosed(std::string& got, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<char> buffer(65536);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
        if (n < 0)
            return false;
        got.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

std::vector<std::string> relayInLockStep(const Pty& device, const std::string& serial,
                                         const std::vector<Client*>& readers,
                                         const std::function<void(std::size_t block)>& afterBlock)
{
    constexpr std::size_t kBlock = 4096;
    std::vector<std::string> received(readers.size());
    for (std::size_t offset = 0, block = 0; offset < serial.size(); offset += kBlock, ++block) {
        const std::string bytes = serial.substr(offset, kBlock);
        device.deviceWrite(bytes);
        const std::size_t due = withoutNul(bytes).size();
        for (std::size_t i = 0; i < readers.size(); ++i) {
            const std::string got = readers[i]->read(due);
            received[i] += got;
            if (got.size() < due)
                return received;
        }
        if (afterBlock)
            afterBlock(block);
    }
    return received;
}

void bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFFLAGS, &request) == 0 && !(request.ifr_flags & IFF_UP)) {
        request.ifr_flags |= IFF_UP | IFF_RUNNING;
        ioctl(fd, SIOCSIFFLAGS, &request);
    }
    ::close(fd);
}

std::string withoutNul(const std::string& source)
{
    std::string kept;
    kept.reserve(source.size());
    for (char c : source)
        if (c != '\0')
            kept.push_back(c);
    return kept;
}

}  // namespace tidewire::test
