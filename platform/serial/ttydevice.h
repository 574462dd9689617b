// The Linux tty beneath a serial port: an exclusive, non-blocking descriptor with the line settings
// (termios2: a rate's standard code where it has one, BOTHER for any other), the error counters, the modem lines, queue counts and purges. The one
// place that speaks termios; results are values (0 or an errno), no throws.
#pragma once

#include "platform/base/wintypes.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace tidewire {

// The line settings a port is opened with. Codes as the port configuration keeps them: parity
// 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two; flow 0 none,
// 1 hardware, 2 XON/XOFF.
struct LineSettings {
    DWORD baudRate = 9600;
    BYTE dataBits = 8;
    BYTE parity = 0;
    BYTE stopBits = 0;
    DWORD flowControl = 0;
};

// The fields of LineSettings, as bits of a set: what a line did not take.
enum LineField : unsigned {
    lineBaudRate = 1u << 0,
    lineDataBits = 1u << 1,
    lineParity = 1u << 2,
    lineStopBits = 1u << 3,
    lineFlowControl = 1u << 4,
    allLineFields = (1u << 5) - 1,
};

// The driver's cumulative error counts; compared with an earlier reading they give the flags.
struct LineCounters {
    int frame = 0;
    int overrun = 0;
    int parity = 0;
    int brk = 0;
    int bufOverrun = 0;
};

// The call that raises or lowers a line's break on a descriptor (TIOCSBRK / TIOCCBRK): 0, or the
// errno. A pseudo-terminal shows no break, so a test puts a recorder in front of it.
using BreakControl = int (*)(int fd, bool on);
int systemBreakControl(int fd, bool on);
// Replaces the call for the whole process; returns the one it replaces.
BreakControl setBreakControl(BreakControl control);

class TtyDevice {
public:
    TtyDevice() = default;
    ~TtyDevice() { close(); }
    TtyDevice(const TtyDevice&) = delete;
    TtyDevice& operator=(const TtyDevice&) = delete;

    // Opens `path` read-write, no controlling tty, non-blocking, held exclusively (TIOCEXCL and
    // flock). 0, or the errno: EBUSY when another holder has it, ENOTTY when it is no tty.
    int open(const std::string& path);
    // Closes; `purge` discards pending data in both directions first. Nothing when closed.
    void close(bool purge = true);

    bool isOpen() const { return fd() >= 0; }
    // The descriptor to poll; -1 while closed. Read once by the reader thread, hence atomic.
    int fd() const { return m_fd.load(std::memory_order_acquire); }

    // Raw line with the given settings, 0x00 kept, parity checked, no translation. Each field the
    // line can take is applied; the set of those it did not take (no such setting, or the driver
    // kept another value, as read back) is returned, and for them the line keeps what it had.
    // All fields when the driver refused the whole change.
    unsigned applyLineSettings(const LineSettings& settings) const;

    // The settings the line holds now (two stop bits for one and a half as well); false when the
    // driver could not be asked.
    bool readLineSettings(LineSettings& settings) const;

    // False when the device keeps no counters (a pseudo-terminal).
    bool readCounters(LineCounters& counters) const;
    // True when the device reports a hang-up or error condition (the other side is gone).
    bool hungUp() const;

    // Bytes in the receive queue, or -1 with errno set.
    int inputQueued() const;
    // One non-blocking read or write: the count, 0 at end of file, -1 with errno set.
    ssize_t readSome(void* buffer, std::size_t count) const;
    ssize_t writeSome(const void* buffer, std::size_t count) const;
    // Waits up to `timeoutMs` for the device to become readable (or writable): poll's revents, 0
    // when the time ran out.
    short waitFor(short events, int timeoutMs) const;

    void purge(bool input, bool output) const;
    // Raises or lowers DTR or RTS. A device without modem lines (a pseudo-terminal) ignores it.
    void setDtr(bool on) const;
    void setRts(bool on) const;
    // The modem lines' TIOCM_ bits; false for a device without them (a pseudo-terminal).
    bool readModemLines(int& lines) const;
    // Starts (true) or ends a break on the line: 0, or the errno. A device without a break
    // (a pseudo-terminal) takes the request and does nothing.
    int setBreak(bool on) const;

    // True when `path` names the very device this descriptor holds.
    bool holds(const std::string& path) const;

private:
    std::atomic<int> m_fd {-1};
};

}  // namespace tidewire
