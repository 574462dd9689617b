// Running unattended: the display check against real sockets, the line each box becomes (with
// journal priorities only when standard error is the journal) and the unattended answers.
#include "platform/base/filedescriptor.h"
#include "platform/framework/headless.h"
#include "platform/base/unixaddress.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tidewire::test {
namespace {

// A listening stream socket at `path` ('@' first: abstract), as a display server has.
FileDescriptor listeningAt(const std::string& path)
{
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address;
    const socklen_t size = unixSocketAddress(path, address);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), size), 0) << std::strerror(errno);
    EXPECT_EQ(::listen(fd.get(), 1), 0);
    return fd;
}

// Sets the display variables for one case and restores them afterwards.
class DisplayEnvironment {
public:
    DisplayEnvironment(const char* x, const char* wayland, const char* platform, const char* runtime)
    {
        for (const auto& [name, value] : {std::pair {"DISPLAY", x}, {"WAYLAND_DISPLAY", wayland},
                                          {"QT_QPA_PLATFORM", platform}, {"XDG_RUNTIME_DIR", runtime}}) {
            const char* old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        }
    }
    ~DisplayEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(Headless, TheDisplayCheckTriesTheSocketsNamed)
{
    TempPrefix folder;
    const int number = 40000 + ::getpid() % 20000;
    const std::string xDisplay = ":" + std::to_string(number);
    const FileDescriptor x = listeningAt("@/tmp/.X11-unix/X" + std::to_string(number));
    const FileDescriptor wayland = listeningAt(folder.file("wayland-7"));
    const std::string runtime = folder.path();
    const std::string silentX = ":" + std::to_string(number + 1);
    const std::string xScreen = xDisplay + ".0";
    struct Case {
        const char* x;
        const char* wayland;
        const char* platform;
        std::string reason;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)"},
        {"", "", "", "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)"},
        {nullptr, nullptr, "offscreen", ""},
        {xDisplay.c_str(), nullptr, nullptr, ""},
        {xScreen.c_str(), nullptr, nullptr, ""},
        {silentX.c_str(), nullptr, nullptr, "the X display " + silentX + " does not answer"},
        {"console.example:0", nullptr, nullptr, ""},  // remote: not tried
        {nullptr, "wayland-7", nullptr, ""},
        {nullptr, "wayland-8", nullptr, "the Wayland display wayland-8 does not answer"},
        {xDisplay.c_str(), "wayland-8", nullptr, ""},
        {silentX.c_str(), "wayland-7", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x ? c.x : "-") + " " + (c.wayland ? c.wayland : "-") + " " + (c.platform ? c.platform : "-"));
        DisplayEnvironment environment(c.x, c.wayland, c.platform, runtime.c_str());
        EXPECT_EQ(missingDisplayReason(), c.reason);
    }
}

TEST(Headless, EachBoxIsOneLineWithItsPriorityOnlyInTheJournal)
{
    struct Case {
        UINT type;
        const char* text;
        const char* detail;
        const char* plain;
        const char* journal;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, "COM1:\nI/O Error !", "", "BKVT100Serv: COM1: I/O Error !", "<3>BKVT100Serv: COM1: I/O Error !"},
        {MB_OK | MB_ICONEXCLAMATION, "Port 5023 is in use.", "ss -ltnp shows who holds it",
         "BKVT100Serv: Port 5023 is in use. (ss -ltnp shows who holds it)",
         "<4>BKVT100Serv: Port 5023 is in use. (ss -ltnp shows who holds it)"},
        {MB_OK | MB_ICONINFORMATION, "COM1:\nConfiguration file not found.\nDefault Parameters Assumed.", "",
         "BKVT100Serv: COM1: Configuration file not found. Default Parameters Assumed.",
         "<6>BKVT100Serv: COM1: Configuration file not found. Default Parameters Assumed."},
        {MB_OK, "plain\n\n  text  ", "", "BKVT100Serv: plain text", "<6>BKVT100Serv: plain text"},
        {MB_YESNO | MB_ICONQUESTION, "Really?", "", "BKVT100Serv: Really?", "<6>BKVT100Serv: Really?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        MessageBoxRequest request;
        request.type = c.type;
        request.text = QString::fromLatin1(c.text);
        request.detail = QString::fromLatin1(c.detail);
        EXPECT_EQ(boxLine(QStringLiteral("BKVT100Serv"), request, false), c.plain);
        EXPECT_EQ(boxLine(QStringLiteral("BKVT100Serv"), request, true), c.journal);
    }
    EXPECT_EQ(unattendedAnswer(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(unattendedAnswer(MB_OKCANCEL), IDOK);
    EXPECT_EQ(unattendedAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(unattendedAnswer(MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
}

// Standard error is pointed at a file for the case; the boxes go there.
TEST(Headless, BoxesGoToStandardErrorAndAreAnsweredAtOnce)
{
    TempPrefix folder;
    const std::string log = folder.file("stderr");
    const int saved = ::dup(2);
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    struct stat st {};
    ::fstat(2, &st);
    const std::string journal = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);

    ::unsetenv("JOURNAL_STREAM");
    const bool plainIsJournal = standardErrorIsJournal();
    presentBoxesOnStandardError(QStringLiteral("BKVT100Serv"));
    const int first = messageBox(QStringLiteral("COM1:\nI/O Error !"), MB_OK | MB_ICONERROR);
    ::setenv("JOURNAL_STREAM", "1:2", 1);  // another stream: not ours
    const bool otherIsJournal = standardErrorIsJournal();
    ::setenv("JOURNAL_STREAM", journal.c_str(), 1);
    const bool ourIsJournal = standardErrorIsJournal();
    presentBoxesOnStandardError(QStringLiteral("BKVT100Serv"));
    const int second = messageBox(QStringLiteral("Replace?"), MB_YESNO | MB_ICONWARNING);
    ::unsetenv("JOURNAL_STREAM");
    setMessageBoxPresenter({});
    ::dup2(saved, 2);
    ::close(saved);

    EXPECT_FALSE(plainIsJournal);
    EXPECT_FALSE(otherIsJournal);
    EXPECT_TRUE(ourIsJournal);
    EXPECT_EQ(first, IDOK);
    EXPECT_EQ(second, IDYES);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "BKVT100Serv: COM1: I/O Error !\n<4>BKVT100Serv: Replace?\n");
}

}  // namespace
}  // namespace tidewire::test
