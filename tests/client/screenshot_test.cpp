// The client on a real X display (Xvfb) showing the demo device's screen: tidewire-devsim as
// COM1, the server, the client connected by its command line, then a screenshot of the display.
// What the client shows is checked through the text its terminal holds; the PNG is kept in the
// build folder for a person to look at. Skipped where Xvfb is not installed.
#include "tests/server/serverharness.h"
#include "tests/support/support.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

constexpr int kWidth = 1280, kHeight = 900;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A private Xvfb; it picks a free display number and tells it through a pipe.
class Xvfb {
public:
    Xvfb()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(pipeFds[1]);
            const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(pipeFds[1]);
        // The display number and a line break, once the server accepts connections.
        std::string number;
        char c;
        pollfd p {pipeFds[0], POLLIN, 0};
        while (::poll(&p, 1, 30000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        ::close(pipeFds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~Xvfb()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    const std::string& display() const { return m_display; }

private:
    int m_pid = -1;
    std::string m_display;
};

// The width and height a PNG file's header gives; zeros when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || std::memcmp(header, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return {0, 0};
    auto big = [&](int at) {
        return unsigned(header[at]) << 24 | unsigned(header[at + 1]) << 16 | unsigned(header[at + 2]) << 8
            | unsigned(header[at + 3]);
    };
    return {big(16), big(20)};
}

TEST(ClientScreenshot, ShowsTheDemoDevicesScreen)
{
    if (!onPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    bringLoopbackUp();
    TempPrefix prefix;
    for (const char* name : {"libBKRegEdit.so", "libvt220.so", "libsocketctrl.so"}) {
        ProgramProcess regsvr("tidewire-regsvr", {builtLibrary(name)});
        ASSERT_EQ(0, regsvr.wait()) << regsvr.output();
    }
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const std::vector<std::string> onDisplay {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb"};

    ProgramProcess device("tidewire-devsim", {"--com", "COM1"});
    ASSERT_TRUE(device.waitForOutput("tidewire-devsim: COM1 is ")) << device.output();
    ServerProcess server;
    ASSERT_TRUE(server.waitForOutput("tidewire-box: ")) << server.output();  // the first start's box
    ProgramProcess client("BKVT100", {"127.0.0.1"}, "", {}, onDisplay);

    // The device redraws its whole screen for the client's 0x17; it shows the two 0x17s it got.
    EXPECT_TRUE(client.waitForScreen(" Tidewire simulated device on COM1", 30000)) << client.screen();
    EXPECT_TRUE(client.waitForScreen("Received: <17><17>")) << client.screen();
    const std::string screen = client.screen();
    EXPECT_NE(std::string::npos, screen.find(" Ctrl+W (0x17) redraws this screen; other keys are shown above."))
        << screen;
    EXPECT_NE(std::string::npos, screen.find("\u2502 ")) << screen;  // the log's frame, DEC line drawing

    const std::string shot = prefix.file("client-demo.png");
    ProgramProcess screenshot("tidewire-screenshot", {shot}, "", {}, onDisplay);
    ASSERT_EQ(0, screenshot.wait()) << screenshot.output();
    EXPECT_EQ(std::make_pair(unsigned(kWidth), unsigned(kHeight)), pngSize(shot));
    const std::filesystem::path kept = std::filesystem::path(builtProgram("tidewire-screenshot")).parent_path().parent_path() / "screenshots";
    std::filesystem::create_directories(kept);
    std::filesystem::copy_file(shot, kept / "client-demo.png", std::filesystem::copy_options::overwrite_existing);
    std::cout << "Screenshot: " << (kept / "client-demo.png").string() << "\n";

    for (const ProgramProcess* program : std::initializer_list<const ProgramProcess*> {&client, &server, &device})
        EXPECT_EQ(std::string::npos, program->output().find("Sanitizer")) << program->output();
}

}  // namespace
}  // namespace tidewire::test
