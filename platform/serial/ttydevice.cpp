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

struct LineFlow {
    tcflag_t cflag;
    tcflag_t iflag;
};

LineFlow flowFlags(DWORD flowControl)
{
    switch (flowControl) {
    case 1: return {CRTSCTS, 0};
    case 2: return {0, IXON | IXOFF};
    default: return {0, 0};
    }
}

// The standard code of a rate, which every tool shows ("speed 9600 baud"); 0 when the rate has
// none and goes through BOTHER.
tcflag_t standardRateCode(DWORD rate)
{
    static constexpr struct {
        DWORD rate;
        tcflag_t code;
    } codes[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
        {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
        {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
        {4000000, B4000000},
    };
    for (const auto& entry : codes)
        if (entry.rate == rate)
            return entry.code;
    return 0;
}

void modemLine(int fd, int line, bool on)
{
    if (fd >= 0)
        ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);  // ENOTTY/EINVAL on a pty: nothing to do
}

std::atomic<BreakControl> breakControl {&systemBreakControl};

}  // namespace

int systemBreakControl(int fd, bool on)
{
    return ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : errno;
}

BreakControl setBreakControl(BreakControl control)
{
    return breakControl.exchange(control ? control : &systemBreakControl);
}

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

bool TtyDevice::readLineSettings(LineSettings& settings) const
{
    struct termios2 tio {};
    if (::ioctl(fd(), TCGETS2, &tio) != 0)
        return false;
    settings.baudRate = tio.c_ospeed;
    switch (tio.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    settings.parity = 0;
    if (tio.c_cflag & PARENB) {
        const bool odd = (tio.c_cflag & PARODD) != 0;
        settings.parity = (tio.c_cflag & CMSPAR) ? (odd ? 3 : 4) : (odd ? 1 : 2);
    }
    settings.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    settings.flowControl = (tio.c_cflag & CRTSCTS) ? 1 : (tio.c_iflag & (IXON | IXOFF)) ? 2 : 0;
    return true;
}

unsigned TtyDevice::applyLineSettings(const LineSettings& settings) const
{
    struct termios2 tio {};
    if (::ioctl(fd(), TCGETS2, &tio) != 0)
        return allLineFields;
    tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY
                     | IUCLC | IMAXBEL);
    tio.c_iflag |= INPCK;
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, so a read of 0 means end of file
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;

    // A field with no termios form is refused here and keeps the line's value.
    unsigned refused = 0;
    if (settings.baudRate != 0) {
        const tcflag_t code = standardRateCode(settings.baudRate);
        tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));  // input speed 0: the same as output
        tio.c_cflag |= code != 0 ? code : BOTHER;
        tio.c_ispeed = tio.c_ospeed = settings.baudRate;
    } else {
        refused |= lineBaudRate;
    }
    tcflag_t size = 0;
    if (sizeFlag(settings.dataBits, size))
        tio.c_cflag = (tio.c_cflag & ~CSIZE) | size;
    else
        refused |= lineDataBits;
    tcflag_t parity = 0;
    if (parityFlags(settings.parity, parity))
        tio.c_cflag = (tio.c_cflag & ~(PARENB | PARODD | CMSPAR)) | parity;
    else
        refused |= lineParity;
    if (settings.stopBits <= 2)  // two, and one and a half (Linux has no 1.5)
        tio.c_cflag = (tio.c_cflag & ~CSTOPB) | (settings.stopBits != 0 ? CSTOPB : 0);
    else
        refused |= lineStopBits;
    const LineFlow flow = flowFlags(settings.flowControl);
    tio.c_cflag = (tio.c_cflag & ~CRTSCTS) | flow.cflag;
    tio.c_iflag = (tio.c_iflag & ~(IXON | IXOFF)) | flow.iflag;

    if (::ioctl(fd(), TCSETS2, &tio) != 0)
        return allLineFields;
    // What the driver holds now: a field it kept at another value was not taken (a pty, for one,
    // always has 8 data bits and no parity).
    struct termios2 held {};
    if (::ioctl(fd(), TCGETS2, &held) != 0)
        return allLineFields;
    if (settings.baudRate != 0 && held.c_ospeed != settings.baudRate)
        refused |= lineBaudRate;
    if (!(refused & lineDataBits) && (held.c_cflag & CSIZE) != size)
        refused |= lineDataBits;
    if (!(refused & lineParity) && (held.c_cflag & (PARENB | PARODD | CMSPAR)) != parity)
        refused |= lineParity;
    if (!(refused & lineStopBits) && (held.c_cflag & CSTOPB) != (tio.c_cflag & CSTOPB))
        refused |= lineStopBits;
    if ((held.c_cflag & CRTSCTS) != flow.cflag || (held.c_iflag & (IXON | IXOFF)) != flow.iflag)
        refused |= lineFlowControl;
    return refused;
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

bool TtyDevice::readModemLines(int& lines) const
{
    return ::ioctl(fd(), TIOCMGET, &lines) == 0;
}

int TtyDevice::setBreak(bool on) const
{
    return isOpen() ? breakControl.load()(fd(), on) : EBADF;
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
