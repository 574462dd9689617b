// The one owner of a file descriptor: closes it when it goes, moves but never copies. And the
// open of a settings file that only ever opens a regular file, so a FIFO, device or folder put in
// its place fails at once instead of blocking the program in open() or read().
#pragma once

#include <string>

namespace tidewire {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the descriptor up without closing it.
    int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the one held (if any) and holds `fd`.
    void reset(int fd = -1) noexcept;
    // Closes now and tells whether close succeeded (a deferred write error shows here); errno
    // holds the reason when it did not.
    bool close() noexcept;

private:
    int m_fd = -1;
};

// Opens `path` with `flags` (O_RDONLY, O_RDWR...; O_CLOEXEC is added; O_CREAT creates it with
// `mode`) when it is a regular file.
// The open is non-blocking, so it never waits for a FIFO's writer or a device; the descriptor
// is switched back to blocking before it is returned. Anything but a regular file fails with
// errno EINVAL (EISDIR for a folder); other failures keep open()'s errno.
FileDescriptor openRegularFile(const std::string& path, int flags, unsigned mode = 0644);

// strerror(err), except EINVAL, which openRegularFile gives for a special file: "not a regular
// file".
std::string openErrorText(int err);

}  // namespace tidewire
