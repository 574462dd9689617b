// Closing descriptors, and opening regular files without blocking on special ones.
#include "platform/base/filedescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidewire {

void FileDescriptor::reset(int fd) noexcept
{
    if (m_fd >= 0 && m_fd != fd) {
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
    m_fd = fd;
}

bool FileDescriptor::close() noexcept
{
    return ::close(release()) == 0;
}

FileDescriptor openRegularFile(const std::string& path, int flags, unsigned mode)
{
    FileDescriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd)
        return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return FileDescriptor();
    if (!S_ISREG(st.st_mode)) {
        fd.reset();
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return fd;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int status = ::fcntl(fd.get(), F_GETFL);
        if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
            return FileDescriptor();
    }
    return fd;
}

std::string openErrorText(int err)
{
    return err == EINVAL ? "not a regular file" : std::strerror(err);
}

}  // namespace tidewire
