// The port settings file's words, checks and locked reads and writes.
#include "tools/tidewire-ports/portconfig.h"

#include "platform/base/filedescriptor.h"
#include "platform/base/prefix.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace ports {
namespace {

using tidewire::SettingsRecord;

constexpr const char* kParityNames[] = {"none", "odd", "even", "mark", "space"};
constexpr const char* kFlowNames[] = {"none", "rtscts", "xonxoff"};
constexpr const char* kFlowWords[] = {"no flow control", "hardware (RTS/CTS) flow control",
                                      "XON/XOFF flow control"};

[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

[[noreturn]] void failFile(const std::string& path, const std::string& what, int error)
{
    fail(path + ": " + what + ": " + tidewire::openErrorText(error));
}

DWORD parseRate(const std::string& text)
{
    DWORD rate = 0;
    const bool digits = !text.empty() && text.size() <= 7
                     && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits)
        rate = static_cast<DWORD>(std::stoul(text));
    if (!tidewire::recordHoldsBaudRate(rate))
        fail("baud rate " + text + " is not one the server takes: 1 to 65535, or 115200, 128000, "
             "230400, 256000, 460800, 921600");
    return rate;
}

std::string stopText(BYTE stopBits)
{
    return stopBits == 0 ? "1" : stopBits == 1 ? "1.5" : stopBits == 2 ? "2" : "code " + std::to_string(stopBits);
}

std::string nameOr(const char* const* names, std::size_t count, DWORD code)
{
    return code < count ? names[code] : "code " + std::to_string(code);
}

}  // namespace

std::string serverSettingsFile()
{
    return tidewire::moduleFolderFile("BKCCfg.dat");
}

void applyLine(SettingsRecord& record, const std::string& rate, const std::string& format,
               const std::string& flow)
{
    SettingsRecord line = record;
    line.baudRate = parseRate(rate);
    const std::string formatHint = "format " + format + " is not one the server takes: data bits 5 to 8, "
                                   "parity N, O, E, M or S, stop bits 1, 1.5 or 2 (8N1, 7E1, 8N2)";
    if (format.size() < 3 || format[0] < '5' || format[0] > '8') {
        if (!format.empty() && format[0] == '4')
            fail("format " + format + ": 4 data bits are not taken by Linux serial drivers (5 to 8 are)");
        fail(formatHint);
    }
    line.dataBits = static_cast<BYTE>(format[0] - '0');
    const char* parities = "NOEMS";
    const char* parity = std::strchr(parities, std::toupper(static_cast<unsigned char>(format[1])));
    if (!parity || !*parity)
        fail(formatHint);
    line.parity = static_cast<BYTE>(parity - parities);
    const std::string stop = format.substr(2);
    if (stop == "1")
        line.stopBits = 0;
    else if (stop == "1.5")
        line.stopBits = 1;
    else if (stop == "2")
        line.stopBits = 2;
    else
        fail(formatHint);
    line.flowControl = 3;
    for (DWORD code = 0; code < 3; ++code)
        if (flow.empty() ? code == 0 : flow == kFlowNames[code])
            line.flowControl = code;
    if (line.flowControl == 3)
        fail("flow control " + flow + " is not one the server takes: none, rtscts or xonxoff");
    record = line;
}

std::string lineText(const SettingsRecord& r)
{
    const char* letters = "NOEMS";
    const std::string parity = r.parity < 5 ? std::string(1, letters[r.parity]) : "?";
    return std::to_string(r.baudRate) + " " + std::to_string(r.dataBits) + parity + stopText(r.stopBits)
         + ", " + nameOr(kFlowWords, 3, r.flowControl);
}

std::string describe(const SettingsRecord& r)
{
    std::string text;
    const auto line = [&text](const char* name, const std::string& value) {
        text += std::string(name) + value + "\n";
    };
    line("Port:              ", "COM" + std::to_string(r.portIndex + 1));
    line("Baud rate:         ", std::to_string(r.baudRate));
    line("Data bits:         ", std::to_string(r.dataBits));
    line("Parity:            ", nameOr(kParityNames, 5, r.parity));
    line("Stop bits:         ", stopText(r.stopBits));
    line("Flow control:      ", nameOr(kFlowNames, 3, r.flowControl));
    line("Receive queue:     ", std::to_string(r.receiveQueueSize) + " bytes");
    line("Transmit queue:    ", std::to_string(r.transmitQueueSize) + " bytes");
    line("Write time-out:    ", std::to_string(r.writeTimeout) + " ms");
    line("Read time-out:     ", std::to_string(r.readTimeout) + " ms");
    return text;
}

std::optional<SettingsRecord> readSettings(const std::string& path)
{
    tidewire::FileDescriptor fd = tidewire::openRegularFile(path, O_RDONLY);
    if (!fd && errno == ENOENT)
        return std::nullopt;
    if (!fd)
        failFile(path, "cannot open", errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        failFile(path, "locked by another program (a server reading or writing it?)", errno);
    tidewire::SettingsRecordBytes bytes {};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failFile(path, "cannot read", errno);
        if (n == 0)
            throw ShortSettingsFile(path + ": holds " + std::to_string(got)
                                    + " bytes, not a whole 18-byte settings record");
        got += static_cast<std::size_t>(n);
    }
    return tidewire::decodeSettingsRecord(bytes);
}

void writeSettings(const std::string& path, const SettingsRecord& record)
{
    tidewire::FileDescriptor fd = tidewire::openRegularFile(path, O_WRONLY | O_CREAT);
    if (!fd)
        failFile(path, "cannot open for writing", errno);
    // Emptied only once locked, so a file another program holds keeps its contents.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        failFile(path, "locked by another program (a server reading or writing it?)", errno);
    if (::ftruncate(fd.get(), 0) != 0)
        failFile(path, "cannot empty", errno);
    const tidewire::SettingsRecordBytes bytes = tidewire::encodeSettingsRecord(record);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failFile(path, "cannot write", n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        failFile(path, "cannot write", errno);
}

}  // namespace ports
