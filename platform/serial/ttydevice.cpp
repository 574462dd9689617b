// termios2 and the serial ioctls. <asm/termbits.h> gives termios2 and BOTHER; it excludes
// <termios.h>, so the purges go through TCFLSH rather than tcflush.
#include "platform/serial/ttydevice.h"

#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire {
namespace {

bool sizeFlag(BYTE dataBits, tcflag_t& flag)
{
    switch (dataBits) {
    case 5: flag = CS5; return true;
    case 6: flag = CS6; return true;
    case 7: flag = CS7; return true;
    case 8: flag = CS8; return true;
    default: return false;  // 4 and anything else: the driver has no such size
    }
}

bool parityFlags(BYTE parity, tcflag_t& flags)
{
    switch (parity) {
    case 0: flags = 0; return true;
    case 1: flags = PARENB | PARODD; return true;
    case 2: flags = PARENB; return true;
    case 3: flags = PARENB | CMSPAR | PARODD; return true;
    case 4: flags = PARENB | CMSPAR; return true;
    default: return false;
    }
}

void modemLine(int fd, int line, bool on)
{
    if (fd >= 0)
        ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);  // ENOTTY/EINVAL on a pty: nothing to do
}

}  // namespace

int TtyDevice::open(const std::string& path)
{
    close(false);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct termios2 probe {};
    int error = 0;
    if (::ioctl(fd, TCGETS2, &probe) != 0)
        error = ENOTTY;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (::ioctl(fd, TIOCEXCL) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    m_fd.store(fd, std::memory_order_release);
    return 0;
}

void TtyDevice::close(bool purgeFirst)
{
    const int fd = m_fd.exchange(-1, std::memory_order_acq_rel);
    if (fd < 0)
        return;
    if (purgeFirst)
        ::ioctl(fd, TCFLSH, TCIOFLUSH);
    ::ioctl(fd, TIOCNXCL);  // the tty may stay open elsewhere; let the next owner in
    ::close(fd);
}

int TtyDevice::applyLineSettings(const LineSettings& settings) const
{
    struct termios2 tio {};
    tcflag_t size = 0;
    tcflag_t parity = 0;
    if (settings.baudRate == 0 || !sizeFlag(settings.dataBits, size)
        || !parityFlags(settings.parity, parity) || settings.stopBits > 2)
        return EINVAL;
    if (::ioctl(fd(), TCGETS2, &tio) != 0)
        return errno;
    tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON
                     | IXOFF | IXANY | IUCLC | IMAXBEL);
    tio.c_iflag |= INPCK;
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= size | parity | CREAD | CLOCAL | BOTHER;
    if (settings.stopBits != 0)
        tio.c_cflag |= CSTOPB;  // two, and one and a half (Linux has no 1.5)
    if (settings.flowControl == 1)
        tio.c_cflag |= CRTSCTS;
    else if (settings.flowControl == 2)
        tio.c_iflag |= IXON | IXOFF;
    tio.c_ispeed = tio.c_ospeed = settings.baudRate;
    tio.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, so a read of 0 means end of file
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    return ::ioctl(fd(), TCSETS2, &tio) == 0 ? 0 : errno;
}

bool TtyDevice::readCounters(LineCounters& counters) const
{
    struct serial_icounter_struct icount {};
    if (::ioctl(fd(), TIOCGICOUNT, &icount) != 0)
        return false;
    counters = {icount.frame, icount.overrun, icount.parity, icount.brk, icount.buf_overrun};
    return true;
}

bool TtyDevice::hungUp() const
{
    return (waitFor(POLLIN, 0) & (POLLHUP | POLLERR)) != 0;
}

int TtyDevice::inputQueued() const
{
    int count = 0;
    return ::ioctl(fd(), TIOCINQ, &count) == 0 ? count : -1;
}

ssize_t TtyDevice::readSome(void* buffer, std::size_t count) const
{
    return ::read(fd(), buffer, count);
}

ssize_t TtyDevice::writeSome(const void* buffer, std::size_t count) const
{
    return ::write(fd(), buffer, count);
}

short TtyDevice::waitFor(short events, int timeoutMs) const
{
    pollfd p {fd(), events, 0};
    return ::poll(&p, 1, timeoutMs) > 0 ? p.revents : 0;
}

void TtyDevice::purge(bool input, bool output) const
{
    if (input || output)
        ::ioctl(fd(), TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}

void TtyDevice::setDtr(bool on) const
{
    modemLine(fd(), TIOCM_DTR, on);
}

void TtyDevice::setRts(bool on) const
{
    modemLine(fd(), TIOCM_RTS, on);
}

bool TtyDevice::holds(const std::string& path) const
{
    struct stat mine {};
    struct stat named {};
    if (!isOpen() || ::fstat(fd(), &mine) != 0 || ::stat(path.c_str(), &named) != 0)
        return false;
    if (S_ISCHR(mine.st_mode) && S_ISCHR(named.st_mode))
        return mine.st_rdev == named.st_rdev;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

}  // namespace tidewire
