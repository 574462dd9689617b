// Exclusive settings files and their record archive.
#include "server/serial/recordarchive.h"

#include "server/serial/fileexception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tidewire {
namespace {

[[noreturn]] void fail(const QString& path, int error)
{
    throw FileException(FileException::causeFromErrno(error), error, path);
}

}  // namespace

LockedFile::LockedFile(const QString& path, Mode mode) : m_path(path)
{
    // Not truncated on open: a file someone else holds locked keeps its contents. A FIFO, device
    // or folder in its place is refused at once, never waited for.
    const int flags = mode == forReading ? O_RDONLY : O_WRONLY | O_CREAT;
    m_fd = openRegularFile(path.toLocal8Bit().toStdString(), flags);
    if (!m_fd && (errno == EINVAL || errno == ENXIO))  // ENXIO: a FIFO without a reader
        throw FileException(FileException::notRegularFile, -1, path);
    if (!m_fd)
        fail(path, errno);
    if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0
        || (mode == forWriting && ::ftruncate(m_fd.get(), 0) != 0))
        fail(path, errno);
}

RecordArchive::RecordArchive(LockedFile& file, Direction direction)
    : m_file(file), m_direction(direction)
{
}

RecordArchive& RecordArchive::operator<<(BYTE value)
{
    putByte(value);
    return *this;
}

RecordArchive& RecordArchive::operator<<(WORD value)
{
    putByte(static_cast<BYTE>(value & 0xFF));
    putByte(static_cast<BYTE>(value >> 8));
    return *this;
}

RecordArchive& RecordArchive::operator>>(BYTE& value)
{
    value = nextByte();
    return *this;
}

RecordArchive& RecordArchive::operator>>(WORD& value)
{
    const BYTE low = nextByte();
    const BYTE high = nextByte();
    value = static_cast<WORD>(low | (high << 8));
    return *this;
}

void RecordArchive::Flush()
{
    std::size_t done = 0;
    while (done < m_used) {
        const ssize_t n = ::write(m_file.fd(), m_buffer.data() + done, m_used - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(m_file.path(), n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    m_used = 0;
}

BYTE RecordArchive::nextByte()
{
    if (m_next == m_used)
        fill();
    return m_buffer[m_next++];
}

void RecordArchive::putByte(BYTE value)
{
    if (m_used == m_buffer.size())
        Flush();
    m_buffer[m_used++] = value;
}

void RecordArchive::fill()
{
    ssize_t n;
    do {
        n = ::read(m_file.fd(), m_buffer.data(), m_buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        fail(m_file.path(), errno);
    if (n == 0)
        throw FileException(FileException::endOfFile, -1, m_file.path());
    m_used = static_cast<std::size_t>(n);
    m_next = 0;
}

}  // namespace tidewire
