// The real BKVT100Serv's terminal read the way a screen reader reads it: over AT-SPI, from another
// process. The test gives itself an X display (Xvfb) and a D-Bus session bus, on which the AT-SPI
// bus starts on demand; tidewire-devsim is COM1, and a loopback client's bytes make the device
// write them into its "Received:" line. Skips where Xvfb, D-Bus or the AT-SPI bus are missing.
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr const char* kRegistry = "/usr/libexec/at-spi2-registryd";

// The program `name` on PATH (or `name` itself when it is a path), or empty.
std::string programPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0, end; start <= folders.size(); start = end + 1) {
        end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// A program the test runs for the object's lifetime (stopped with SIGTERM, and killed should the
// test itself die), its output discarded. With `readyArgument`, the program is also given a pipe's
// descriptor after that argument and tells on it when it is ready, with one line (Xvfb's display
// number, dbus-daemon's address).
class Process {
public:
    Process(const std::string& name, std::vector<std::string> arguments, const std::string& readyArgument = {})
    {
        constexpr int kReadyFd = 3;
        const std::string program = programPath(name);
        int ready[2] = {-1, -1};
        if (program.empty() || (!readyArgument.empty() && pipe2(ready, O_CLOEXEC) != 0))
            return;
        if (!readyArgument.empty())
            arguments.insert(arguments.begin(), {readyArgument, std::to_string(kReadyFd)});
        std::vector<std::string> words {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            if (ready[1] == kReadyFd)
                fcntl(kReadyFd, F_SETFD, 0);
            else if (ready[1] >= 0)
                dup2(ready[1], kReadyFd);
            close_range(kReadyFd + 1, ~0u, 0);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (ready[1] >= 0)
            close(ready[1]);
        m_ready = ready[0];
    }
    ~Process()
    {
        if (m_ready >= 0)
            close(m_ready);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool running() const { return m_pid > 0; }

    // The line the program writes when it is ready; empty when it ends or the bound passes first.
    std::string readyLine(int timeoutMs = 30000) const
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        while (m_ready >= 0 && line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd fd {m_ready, POLLIN, 0};
            if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
                return {};
            char buffer[256];
            const ssize_t n = read(m_ready, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            line.append(buffer, static_cast<std::size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }

private:
    pid_t m_pid = -1;
    int m_ready = -1;
};

// Asks the session bus for the AT-SPI bus's address, which starts the bus; empty once it answered,
// else what went wrong. The bus starts slowly on a busy machine, slower than the clients wait.
std::string startAccessibilityBus()
{
    constexpr int kBoundMs = 120000;
    DBusError error;
    dbus_error_init(&error);
    std::string problem;
    if (DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error)) {
        DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kBoundMs, &error))
            dbus_message_unref(reply);
        dbus_message_unref(call);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    if (dbus_error_is_set(&error))
        problem = std::string(error.name) + ": " + error.message;
    dbus_error_free(&error);
    return problem;
}

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;

std::string taken(gchar* text)
{
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

// An AT-SPI client in the test process, as a screen reader is one: it finds applications and
// their objects on the desktop, reads text, and hears the text changes of one object it watches.
class ScreenReader {
public:
    ScreenReader()
    {
        atspi_init();
        atspi_set_timeout(120000, 120000);  // a bound only: sanitized builds on a busy machine answer slowly
        m_listener = atspi_event_listener_new(&ScreenReader::heard, this, nullptr);
        atspi_event_listener_register(m_listener, "object:text-changed", nullptr);
        // Wakes the loop now and then, so conditions on things that send no event are checked too.
        m_tick = g_timeout_add(50, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    }
    ~ScreenReader()
    {
        g_source_remove(m_tick);
        atspi_event_listener_deregister(m_listener, "object:text-changed", nullptr);
        g_object_unref(m_listener);
        atspi_exit();
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Runs the event loop until `done` holds, checked after each event and tick; false at the bound.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) const
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (Clock::now() >= deadline)
                return false;
            g_main_context_iteration(nullptr, TRUE);
        }
        return true;
    }

    // The desktop's application run by process `pid`, or null.
    Accessible application(pid_t pid) const
    {
        Accessible desktop(atspi_get_desktop(0));
        const int count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (int i = 0; i < count; ++i) {
            Accessible app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
            if (app && atspi_accessible_get_process_id(app.get(), nullptr) == static_cast<guint>(pid))
                return app;
        }
        return nullptr;
    }

    // The first object with `role` below `root`, depth first, or null.
    static Accessible find(AtspiAccessible* root, AtspiRole role)
    {
        const int count = atspi_accessible_get_child_count(root, nullptr);
        for (int i = 0; i < count; ++i) {
            Accessible child(atspi_accessible_get_child_at_index(root, i, nullptr));
            if (!child)
                continue;
            if (atspi_accessible_get_role(child.get(), nullptr) == role)
                return child;
            if (Accessible found = find(child.get(), role))
                return found;
        }
        return nullptr;
    }

    // The whole text of `object`'s text interface.
    static std::string text(AtspiAccessible* object)
    {
        AtspiText* text = atspi_accessible_get_text_iface(object);
        if (!text)
            return {};
        std::string all = taken(atspi_text_get_text(text, 0, -1, nullptr));
        g_object_unref(text);
        return all;
    }

    // From now on the text changes of `object` are counted and their inserted texts kept.
    void watch(AtspiAccessible* object) { m_watched = object; }
    int changes() const { return m_changes; }
    const std::string& inserted() const { return m_inserted; }

private:
    static void heard(AtspiEvent* event, void* self)
    {
        auto* reader = static_cast<ScreenReader*>(self);
        if (reader->m_watched && event->source == reader->m_watched) {
            ++reader->m_changes;
            if (std::strcmp(event->type, "object:text-changed:insert") == 0 && G_VALUE_HOLDS_STRING(&event->any_data))
                reader->m_inserted += g_value_get_string(&event->any_data) + std::string("\n");
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    AtspiEventListener* m_listener = nullptr;
    guint m_tick = 0;
    AtspiAccessible* m_watched = nullptr;
    int m_changes = 0;
    std::string m_inserted;
};

// An X display and a D-Bus session bus of the test's own, with a runtime folder of its own for the
// AT-SPI bus's socket, set in the environment the programs it starts inherit. The AT-SPI bus and
// registry that the session bus starts become the test's children when it ends, and are reaped.
class AtSpi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (programPath("Xvfb").empty() || programPath("dbus-daemon").empty())
            GTEST_SKIP() << "needs Xvfb and dbus-daemon";
        if (access(kBusLauncher, X_OK) != 0 || access(kRegistry, X_OK) != 0)
            GTEST_SKIP() << "needs at-spi2-core (" << kBusLauncher << ", " << kRegistry << ")";
        std::string runtime = (std::filesystem::temp_directory_path() / "tidewire-xdg-XXXXXX").string();
        ASSERT_NE(mkdtemp(runtime.data()), nullptr);
        m_runtime = runtime;
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

        // Only the abstract socket, which belongs to the network namespace, and no lock file: tests
        // side by side in namespaces of their own take the same display number, and must not meet
        // in /tmp. Within one namespace the socket alone keeps the numbers apart.
        m_xvfb = std::make_unique<Process>(
            "Xvfb", std::vector<std::string> {"-screen", "0", "1280x900x24", "-nolisten", "tcp", "-nolisten", "unix", "-nolock"},
            "-displayfd");
        const std::string display = m_xvfb->readyLine();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + display).c_str(), 1);
        m_bus = std::make_unique<Process>("dbus-daemon", std::vector<std::string> {"--session", "--nofork", "--nopidfile"}, "--print-address");
        const std::string address = m_bus->readyLine();
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        const std::string problem = startAccessibilityBus();
        ASSERT_EQ(problem, "") << "the AT-SPI bus did not start";
    }

    void TearDown() override
    {
        m_bus.reset();  // the AT-SPI bus and registry it started end with it
        m_xvfb.reset();
        while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"})
            unsetenv(name);
        if (!m_runtime.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_runtime, ignored);
        }
    }

private:
    std::string m_runtime;
    std::unique_ptr<Process> m_xvfb;
    std::unique_ptr<Process> m_bus;
};

TEST_F(AtSpi, AScreenReaderReadsTheDevicesScreenInTheServerAndHearsItChange)
{
    TempPrefix prefix;
    bringLoopbackUp();
    std::filesystem::create_directories(prefix.file("ports"));
    Process device(builtProgram("tidewire-devsim"), {"--com", "COM1"});
    ASSERT_TRUE(device.running());
    ScreenReader reader;
    ASSERT_TRUE(reader.waitFor([&] { return std::filesystem::is_symlink(prefix.file("ports/COM1")); }));

    ProgramProcess regsvr("tidewire-regsvr", {builtLibrary("libvt220.so")});
    ASSERT_EQ(regsvr.wait(), 0) << regsvr.output();
    ProgramProcess server("BKVT100Serv", {}, "", {}, {"QT_QPA_PLATFORM=xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"});

    Accessible app;
    ASSERT_TRUE(reader.waitFor([&] { return (app = reader.application(server.pid())) != nullptr; }))
        << "BKVT100Serv never showed up on the AT-SPI desktop\n" << server.output();
    Accessible terminal;
    ASSERT_TRUE(reader.waitFor([&] { return (terminal = ScreenReader::find(app.get(), ATSPI_ROLE_TERMINAL)) != nullptr; }))
        << "no object with the terminal role\n" << server.output();
    AtspiText* textInterface = atspi_accessible_get_text_iface(terminal.get());
    ASSERT_NE(textInterface, nullptr) << "the terminal has no text interface";
    g_object_unref(textInterface);

    // The server's start byte makes the device draw its whole screen.
    reader.watch(terminal.get());
    const auto screen = [&] { return ScreenReader::text(terminal.get()); };
    ASSERT_TRUE(reader.waitFor([&] {
        const std::string all = screen();
        return all.find(" Tidewire simulated device on COM1") != std::string::npos
            && all.find("Ctrl+W (0x17) redraws this screen") != std::string::npos;
    })) << screen();

    // What a client sends reaches the device, which writes it into its "Received:" line; the
    // terminal announces the change and the new text reads with it.
    const std::string marker = "read over AT-SPI";
    ASSERT_EQ(screen().find(marker), std::string::npos);
    const int before = reader.changes();
    Client client;
    ASSERT_TRUE(client.connected());
    client.sendAll(marker);
    EXPECT_TRUE(reader.waitFor([&] { return reader.inserted().find(marker) != std::string::npos; }))
        << "no text-changed event inserted it; " << reader.changes() - before << " changes heard";
    EXPECT_GT(reader.changes(), before);
    const std::string now = screen();
    EXPECT_NE(now.find("Received: <17>" + marker), std::string::npos) << now;
    EXPECT_EQ(std::string::npos, server.output().find("Sanitizer")) << server.output();
}

}  // namespace
}  // namespace tidewire::test
