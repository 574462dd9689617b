// A settings file opened with exclusive access, and the archive that reads or writes a record
// through it: little-endian bytes and words, buffered 4096 bytes at a time. Every failure is
// thrown as a tidewire::FileException naming the file.
#pragma once

#include "platform/base/filedescriptor.h"
#include "platform/base/wintypes.h"

#include <QString>
#include <array>
#include <cstddef>

namespace tidewire {

// An open file held with an exclusive lock (flock, not waiting); closed by the destructor.
class LockedFile {
public:
    enum Mode { forReading, forWriting };  // writing creates the file or empties it, once locked

    // Throws FileException when the file can't be opened (or is no regular file), is locked
    // elsewhere or can't be emptied.
    LockedFile(const QString& path, Mode mode);
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    int fd() const { return m_fd.get(); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    FileDescriptor m_fd;
};

class RecordArchive {
public:
    enum Direction { load, store };

    RecordArchive(LockedFile& file, Direction direction);

    bool IsStoring() const { return m_direction == store; }
    bool IsLoading() const { return m_direction == load; }

    RecordArchive& operator<<(BYTE value);
    RecordArchive& operator<<(WORD value);
    RecordArchive& operator>>(BYTE& value);
    RecordArchive& operator>>(WORD& value);

    // Writes what is buffered (storing); the archive must be flushed before the file closes.
    void Flush();

private:
    BYTE nextByte();
    void putByte(BYTE value);
    void fill();

    LockedFile& m_file;
    Direction m_direction;
    std::array<BYTE, 4096> m_buffer {};
    std::size_t m_used = 0;  // bytes in the buffer (loading) or waiting to be written (storing)
    std::size_t m_next = 0;  // next byte to hand out (loading)
};

}  // namespace tidewire
