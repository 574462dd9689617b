// Raw pseudo-terminal pairs.
#include "platform/serial/pty.h"

#include <climits>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>

namespace tidewire {

bool openRawPty(RawPty& pty)
{
    char name[PATH_MAX] = {};
    if (openpty(&pty.master, &pty.slaveKeeper, name, nullptr, nullptr) != 0)
        return false;
    pty.slavePath = name;
    termios raw {};
    tcgetattr(pty.slaveKeeper, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.slaveKeeper, TCSANOW, &raw);
    fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    fcntl(pty.master, F_SETFD, FD_CLOEXEC);
    fcntl(pty.slaveKeeper, F_SETFD, FD_CLOEXEC);
    return true;
}

}  // namespace tidewire
