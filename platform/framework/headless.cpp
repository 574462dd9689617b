// The display check and the boxes of a program that runs unattended.
#include "platform/framework/headless.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/unixaddress.h"

#include <QStringList>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>

namespace tidewire {
namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether a stream socket at `path` (a leading '@': abstract) takes connections. Never waits: a
// server whose queue is full (EAGAIN) is there.
bool socketAnswers(const std::string& path)
{
    sockaddr_un address;
    const socklen_t size = unixSocketAddress(path, address);
    if (size == 0)
        return false;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    return fd && (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) == 0 || errno == EAGAIN);
}

// The local X display's number in DISPLAY (":0", ":0.0", "unix:1"); -1 for a remote one.
int localXDisplay(const std::string& display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return -1;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix")
        return -1;
    return std::atoi(display.c_str() + colon + 1);
}

}  // namespace

std::string missingDisplayReason()
{
    if (!variable("QT_QPA_PLATFORM").empty())
        return {};
    const std::string wayland = variable("WAYLAND_DISPLAY");
    const std::string x = variable("DISPLAY");
    if (wayland.empty() && x.empty())
        return "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)";
    if (!wayland.empty()) {
        const std::string path = wayland[0] == '/' ? wayland : variable("XDG_RUNTIME_DIR") + "/" + wayland;
        if (socketAnswers(path))
            return {};
        if (x.empty())
            return "the Wayland display " + wayland + " does not answer";
    }
    const int number = localXDisplay(x);
    if (number < 0)
        return {};
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    if (socketAnswers(path) || socketAnswers("@" + path))
        return {};
    return "the X display " + x + " does not answer";
}

bool standardErrorIsJournal()
{
    const std::string stream = variable("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    struct stat st {};
    return std::sscanf(stream.c_str(), "%llu:%llu", &device, &inode) == 2 && ::fstat(2, &st) == 0
        && st.st_dev == device && st.st_ino == inode;
}

std::string boxLine(const QString& program, const MessageBoxRequest& request, bool journal)
{
    QStringList lines;
    for (const QString& line : request.text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    QString text = program + QStringLiteral(": ") + lines.join(QLatin1Char(' '));
    if (!request.detail.isEmpty())
        text += QStringLiteral(" (") + request.detail.simplified() + QLatin1Char(')');
    if (journal) {
        const UINT icon = request.type & 0xF0u;
        const char* priority = icon == MB_ICONERROR ? "<3>" : icon == MB_ICONWARNING ? "<4>" : "<6>";
        text.prepend(QLatin1String(priority));
    }
    return text.toStdString();
}

int unattendedAnswer(UINT type)
{
    const UINT buttons = type & 0x0Fu;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

void presentBoxesOnStandardError(const QString& program)
{
    const bool journal = standardErrorIsJournal();
    setMessageBoxPresenter([program, journal](const MessageBoxRequest& request) {
        const std::string line = boxLine(program, request, journal) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return unattendedAnswer(request.type);
    });
}

}  // namespace tidewire
