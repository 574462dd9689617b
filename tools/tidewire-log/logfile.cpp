// Reading a device log file piece by piece.
#include "tools/tidewire-log/logfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tidewire::logtool {

bool LogFile::open(std::string& error)
{
    m_fd = openRegularFile(m_path, O_RDONLY);
    if (!m_fd) {
        error = m_path + ": " + openErrorText(errno);
        return false;
    }
    return true;
}

bool LogFile::readAvailable(const OnRecord& onRecord, const OnDamage& onDamage, std::string& error)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = m_path + ": " + openErrorText(errno);
            return false;
        }
        if (n == 0)
            return true;
        m_pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t wholeEnd = 0;
        devicelog::ParsedLog parsed = devicelog::parseGrowing(m_pending, m_atStart, wholeEnd);
        for (devicelog::Damage& d : parsed.damage) {
            d.first += m_pendingAt;
            d.last += m_pendingAt;
            onDamage(d);
        }
        for (const devicelog::Record& r : parsed.records)
            onRecord(r);
        if (wholeEnd > 0 || m_pending.size() >= devicelog::kFileMagic.size())
            m_atStart = false;
        m_pending.erase(0, wholeEnd);
        m_pendingAt += wholeEnd;
    }
}

void LogFile::finish(const OnDamage& onDamage)
{
    if (m_pending.empty())
        return;
    onDamage({m_pendingAt, m_pendingAt + m_pending.size(),
              m_atStart ? "not a device log (no TWLOG1 header)" : "truncated record"});
    m_pendingAt += m_pending.size();
    m_pending.clear();
}

}  // namespace tidewire::logtool
